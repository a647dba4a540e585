#pragma once
// A whole run of the game on the desktop, in the SDL window or the headless one: the runtime
// on a platform, the replay or the bot, the files the options ask for, the first scene, one
// frame after another (window_frames.h) until the run is over, then the dump and the exit
// code, each failure with its one line on stderr.
#include <functional>

#include "app/options.h"
#include "app/platform.h"
#include "engine/audio_out.h"
#include "engine/screen.h"

namespace app {

struct Runtime;
class WindowFrames;

/// What a run adds around the shared frames.
struct RunExtras {
  /// Before the second frame (window_frames.h); none headless.
  std::function<void()> openSound;
  /// Once the first scene has loaded, before the first frame (the window's preparation of
  /// the next scenes; WindowFrames::setAfterDraw).
  std::function<void(Runtime&, WindowFrames&)> started;
  /// After the last frame, while the runtime is still there (what `started` made goes).
  std::function<void()> ended;
};

/// Runs the game on `window` with `audio` and the platform's services; returns the exit code.
int runFrames(const Options& options, engine::AudioOut* audio, const Platform& platform, engine::Screen& window,
              RunExtras extras = {});

}  // namespace app
