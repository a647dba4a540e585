#include "app/desktop_platform.h"
#include "app/frame_run.h"
#include "app/runtime.h"
#include "app/runs.h"
#include "backend/headless/headless_screen.h"
#include "backend/headless/recording_audio.h"

namespace app {

int runHeadless(const Options& o) {
  engine::headless::RecordingAudio audio;
  audio.recordCalls = false;  // nobody reads them here, and a bot may play for days
  engine::headless::HeadlessScreen screen(o.width, o.height, findContentDir(o.content), o.realtime);
  return runFrames(o, &audio, desktopPlatform(/*reallyOpenLinks=*/false), screen);
}

}  // namespace app
