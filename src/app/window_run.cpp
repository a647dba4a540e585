#include <cstdio>
#include <cstdlib>

#include "app/ad_overlay.h"
#include "app/exit_codes.h"
#include "app/frame_driver.h"
#include "app/runs.h"
#include "backend/sdl/mixer_audio.h"
#include "backend/sdl/scene_preparation.h"
#include "backend/sdl/window.h"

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
  std::unique_ptr<Runtime> rt;
  try {
    rt = std::make_unique<Runtime>(o, &mixer, /*reallyOpenLinks=*/true);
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
  if (o.autoplay) driver.startAutoplay(o.autoplayLoop, o.autoplayUntil);

  engine::DrawList list;
  auto lookup = [&](std::uint64_t id) { return rt->world->runtimeImage(id); };
  if (!o.shotsDir.empty())
    driver.setShotsDir(o.shotsDir, [&](const std::string& file) {
      rt->world->drawList(list);
      appendAdOverlay(list, rt->ads->view(), window.width(), window.height(), *rt->content);
      window.draw(list, lookup);
      driver.writeScreenshot(file, [&](const std::string& f) { return window.saveScreenshot(f); });
    });
  try {
    rt->start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "laundry-day: %s\n", e.what());
    return kExitUsage;
  }
  // The next scenes' pictures are made on the workers while a scene runs (no effect on what
  // any frame shows, only on how long the frame that switches takes).
  engine::sdl::ScenePreparation preparation(*rt->world, *window.painter(), window.renderer(), rt->workers.get(),
                                            contentDir);
  {
    std::vector<std::string> overlay;
    for (const char* p : AdOverlayPictures::all()) overlay.emplace_back(p);
    preparation.alsoOverScenes(std::move(overlay));
  }
  bool wasMinimised = false, wasCovered = false;
  long long lastFrame = 0;
  for (long long frame = 1;; ++frame) {
    if (o.frames >= 0 && frame > o.frames) break;
    lastFrame = frame;
    driver.frameTimes.begin();
    if (frame == 2) openSound(mixer);
    rt->ads->advance(1.0 / 60.0);
    bool covered = rt->ads->view().interstitialVisible;
    for (const engine::InputEvent& e : window.pollEvents()) {
      if (e.kind == engine::InputEvent::Kind::Quit) rt->world->queueInput(e);
      if (!covered) {
        rt->world->queueInput(e);
      } else if (e.kind == engine::InputEvent::Kind::PointerDown &&
                 rt->ads->closeButtonHit(e.x / float(window.width()), e.y / float(window.height()))) {
        rt->ads->closeInterstitial();
      }
    }
    // While an interstitial covers the window the game holds as a phone holds it: no game
    // frame runs and the sound pauses until it closes (and while the window is minimised).
    if (window.minimised() != wasMinimised || covered != wasCovered) {
      wasMinimised = window.minimised();
      wasCovered = covered;
      rt->world->setSystemAudioPause(wasMinimised || covered);
    }
    rt->world->setScreenSize(window.width(), window.height());
    if (!covered) {
      bool replaying = driver.feed();
      if (!replaying && driver.hasReplay() && o.frames < 0 && !o.autoplay) {
        lastFrame = frame - 1;
        break;
      }
      rt->world->step(1.0f / 60.0f);
    }
    rt->world->drawList(list);
    appendAdOverlay(list, rt->ads->view(), window.width(), window.height(), *rt->content);
    window.draw(list, lookup);
    preparation.afterFrame(window.width(), window.height());
    driver.frameTimes.end(rt->world->sceneName(), frame);
    auto save = [&](const std::string& f) { return window.saveScreenshot(f); };
    for (auto& [f, file] : o.screenshots)
      if (f == frame) driver.writeScreenshot(file, save);
    if (!covered)
      if (std::string s = driver.takePendingShot(); !s.empty()) driver.writeScreenshot(s, save);
    window.present();
    if (!driver.failure().empty()) break;
    if (rt->world->quitRequested() || rt->device->quitRequested) break;
    if (driver.autoplayFinished()) break;
  }
  if (!o.dump.empty() && driver.failure().empty()) driver.writeDump(o.dump);
  driver.closeFrameTimes();
  driver.checkScreenshotsTaken(o, lastFrame);
  if (!driver.failure().empty()) {
    std::fprintf(stderr, "laundry-day: %s\n", driver.failure().c_str());
    return kExitFailed;
  }
  if (o.autoplay && !driver.autoplayFinished()) {
    std::fprintf(stderr, "laundry-day: the bot did not get back Home from the end screen\n");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace app
