/*
 * Sets a run up in order: the runtime, then the driver with its replay, outputs and bot, then the
 * frames, and only then rt->start(). Exceptions from building or starting the runtime give
 * kExitUsage. After the loop the driver's failure text is looked at first, and the bot's progress
 * only when there is none.
 */
#include "app/frame_run.h"

#include <cstdio>
#include <memory>

#include "app/exit_codes.h"
#include "app/frame_driver.h"
#include "app/runtime.h"
#include "app/window_frames.h"

namespace app {

int runFrames(const Options& o, engine::AudioOut* audio, const Platform& platform, engine::Screen& window,
              RunExtras extras) {
  std::unique_ptr<Runtime> rt;
  try {
    rt = std::make_unique<Runtime>(o, audio, platform);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "laundry-day: %s\n", e.what());
    return kExitUsage;
  }
  FrameDriver driver(*rt);
  if (!o.replay.empty() && !driver.loadReplay(o.replay)) return kExitUsage;
  if (!driver.prepareOutputs(o)) {
    std::fprintf(stderr, "laundry-day: %s\n", driver.failure().c_str());
    return kExitFailed;
  }
  if (o.autoplay) driver.startAutoplay(o.autoplayLoop, o.autoplayUntil, o.autoplayHints);

  WindowFrames frames(o, *rt, driver, window, std::move(extras.openSound));
  if (!o.shotsDir.empty())
    driver.setShotsDir(o.shotsDir, [&](const std::string& file) {
      // Draws before saving, so the picture shows the present state and not the frame drawn last.
      frames.drawNow();
      driver.writeScreenshot(file, [&](const std::string& f) { return window.saveScreenshot(f); });
    });
  try {
    rt->start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "laundry-day: %s\n", e.what());
    return kExitUsage;
  }
  if (extras.started) extras.started(*rt, frames);
  while (frames.frame()) {
  }
  if (extras.ended) extras.ended();

  if (!o.dump.empty() && driver.failure().empty()) driver.writeDump(o.dump);
  driver.closeFrameTimes();
  driver.checkScreenshotsTaken(o, frames.lastFrame());
  // Comes after the dump, the frame times and the screenshot check, so a failure recorded by them
  // still decides the exit code.
  if (!driver.failure().empty()) {
    std::fprintf(stderr, "laundry-day: %s\n", driver.failure().c_str());
    return kExitFailed;
  }
  if (o.autoplay && o.autoplayLoop) {
    std::fprintf(stderr, "laundry-day: the bot played %d whole days\n", driver.daysPlayed());
    // A looping bot needs no finish: one whole day gives kExitOk, none gives kExitFailed.
    return driver.daysPlayed() > 0 ? kExitOk : kExitFailed;
  }
  if (o.autoplay && !driver.autoplayFinished()) {
    std::fprintf(stderr, "laundry-day: the bot did not get back Home from the end screen\n");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace app
