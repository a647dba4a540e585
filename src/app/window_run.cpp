#include <cstdio>
#include <cstdlib>

#include "app/desktop_platform.h"
#include "app/exit_codes.h"
#include "app/frame_run.h"
#include "app/runs.h"
#include "app/runtime.h"
#include "app/window_frames.h"
#include "backend/sdl/mixer_audio.h"
#include "backend/sdl/scene_preparation.h"
#include "backend/sdl/window.h"
#include "backend/test_ads/ad_overlay.h"

namespace app {
namespace {

/// Opens the sound device, or SDL's silent driver where there is none (a server, a
/// container), so the whole sound path runs exactly as with sound. Where even that fails the
/// mixer drops every voice.
void openSound(engine::sdl::MixerAudio& mixer) {
  std::string error;
  if (mixer.open(&error)) return;
  std::fprintf(stderr, "laundry-day: no sound device (%s); playing silently\n", error.c_str());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!mixer.open(&error)) {
    std::fprintf(stderr, "laundry-day: no silent sound driver either (%s)\n", error.c_str());
    mixer.close();
  }
}

}  // namespace

int runWindow(const Options& o) {
  std::string contentDir = findContentDir(o.content);
  engine::sdl::Window window;
  engine::sdl::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.contentDir = contentDir;
  std::string error;
  const char* hint = "  Run it on a desktop, under xvfb-run -a, or headless: laundry-day --headless --help\n";
  if (!engine::sdl::Window::displayNamed()) {
    std::fprintf(stderr, "laundry-day: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n%s", hint);
    return kExitFailed;
  }
  if (!window.open(wo, &error)) {
    std::fprintf(stderr, "laundry-day: cannot open a window (%s).\n%s", error.c_str(), hint);
    return kExitFailed;
  }
  if (!window.onDisplay()) {
    // SDL falls back to drawing off screen when there is no display: the game would run
    // where nobody can see it. A driver asked for by name (SDL_VIDEODRIVER) is the caller's
    // choice and is kept.
    std::fprintf(stderr, "laundry-day: the display cannot be used (only drawing off screen works).\n%s", hint);
    return kExitFailed;
  }
  // The sound device opens after the first frame is on screen (see openSound); voices the
  // first frame asks for wait in the mixer until then.
  engine::sdl::MixerAudio mixer(contentDir);
  // The next scenes' pictures are made on the workers while a scene runs (no effect on what
  // any frame shows, only on how long the frame that switches takes).
  std::unique_ptr<engine::sdl::ScenePreparation> preparation;
  RunExtras extras;
  extras.openSound = [&] { openSound(mixer); };
  extras.started = [&](Runtime& rt, WindowFrames& frames) {
    preparation = std::make_unique<engine::sdl::ScenePreparation>(*rt.world, *window.painter(), window.renderer(),
                                                                  rt.workers.get(), contentDir);
    std::vector<std::string> overlay;
    for (const char* p : engine::test_ads::AdOverlayPictures::all()) overlay.emplace_back(p);
    preparation->alsoOverScenes(std::move(overlay));
    frames.setAfterDraw([&] { preparation->afterFrame(window.width(), window.height()); });
  };
  extras.ended = [&] { preparation.reset(); };
  return runFrames(o, &mixer, desktopPlatform(/*reallyOpenLinks=*/true), window, std::move(extras));
}

}  // namespace app
