#include <chrono>
#include <cstdio>
#include <thread>

#include "app/desktop_platform.h"
#include "app/exit_codes.h"
#include "app/frame_driver.h"
#include "app/runs.h"
#include "backend/headless/recording_audio.h"
#include "backend/sdl/offscreen_renderer.h"

namespace app {

int runHeadless(const Options& o) {
  engine::headless::RecordingAudio audio;
  audio.recordCalls = false;  // nobody reads them here, and a bot may play for days
  std::unique_ptr<Runtime> rt;
  try {
    rt = std::make_unique<Runtime>(o, &audio, desktopPlatform(/*reallyOpenLinks=*/false));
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

  std::unique_ptr<engine::sdl::OffscreenRenderer> painter;
  engine::DrawList list;
  auto lookup = [&](std::uint64_t id) { return rt->world->runtimeImage(id); };
  auto shoot = [&](const std::string& file) {
    if (!painter) painter = std::make_unique<engine::sdl::OffscreenRenderer>(o.width, o.height, rt->contentDir);
    rt->world->drawList(list);
    rt->ads->drawOver(list, o.width, o.height);
    painter->draw(list, lookup);
    driver.writeScreenshot(file, [&](const std::string& f) { return painter->savePng(f); });
  };
  if (!o.shotsDir.empty()) driver.setShotsDir(o.shotsDir, shoot);
  try {
    rt->start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "laundry-day: %s\n", e.what());
    return kExitUsage;
  }
  long long limit = o.frames;
  // A bot's whole day stays well under an hour of game time; a stuck run ends there.
  if (limit < 0 && o.autoplay) limit = 60LL * 60 * 60;
  if (limit < 0 && !driver.hasReplay()) limit = 1;
  auto next = std::chrono::steady_clock::now();
  long long lastFrame = 0;
  for (long long frame = 1;; ++frame) {
    if (limit >= 0 && frame > limit) break;
    lastFrame = frame;
    driver.frameTimes.begin();
    // As on a phone, no game frame runs while an interstitial covers the screen (and the
    // replay waits with it).
    rt->ads->advance(1.0 / 60.0);
    bool covered = rt->ads->covering();
    if (!covered) {
      bool replaying = driver.feed();
      if (!replaying && driver.hasReplay() && o.frames < 0 && !o.autoplay) {
        lastFrame = frame - 1;
        break;
      }
      // Keep headless runs deterministic on any machine: give the network a bounded chance
      // to answer before each frame while transfers are in flight.
      if (rt->downloads->inFlight() > 0 && o.netWaitMs > 0) {
        const auto waitFrom = std::chrono::steady_clock::now();
        rt->downloads->poll(o.netWaitMs);
        driver.frameTimes.leaveOut(std::chrono::steady_clock::now() - waitFrom);
      }
      rt->world->step();
    }
    std::vector<std::string> shots;
    for (auto& [f, file] : o.screenshots)
      if (f == frame) shots.push_back(file);
    if (!covered)
      if (std::string s = driver.takePendingShot(); !s.empty()) shots.push_back(s);
    driver.frameTimes.end(rt->world->sceneName(), frame);
    for (auto& file : shots) shoot(file);
    if (!driver.failure().empty()) break;
    if (rt->world->quitRequested() || rt->quitRequested()) break;
    if (driver.autoplayFinished()) break;
    if (o.realtime) {
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }
  if (!o.dump.empty() && driver.failure().empty()) driver.writeDump(o.dump);
  driver.closeFrameTimes();
  driver.checkScreenshotsTaken(o, lastFrame);
  if (!driver.failure().empty()) {
    std::fprintf(stderr, "laundry-day: %s\n", driver.failure().c_str());
    return kExitFailed;
  }
  if (o.autoplay && o.autoplayLoop) {
    std::fprintf(stderr, "laundry-day: the bot played %d whole days\n", driver.daysPlayed());
    return driver.daysPlayed() > 0 ? kExitOk : kExitFailed;
  }
  if (o.autoplay && !driver.autoplayFinished()) {
    std::fprintf(stderr, "laundry-day: the bot did not get back Home from the end screen\n");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace app
