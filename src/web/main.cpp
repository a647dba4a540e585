// Laundry Day in a web page: the game on the browser's animation frames. The page's address
// holds its options (page_options.h); the page (page/index.html) gives it the canvas, the
// content package and the deployment settings of the server it came from.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/frame_driver.h"
#include "app/runtime.h"
#include "app/window_frames.h"
#include "backend/sdl/mixer_audio.h"
#include "backend/sdl/scene_preparation.h"
#include "backend/sdl/window.h"
#include "backend/test_ads/ad_overlay.h"
#include "backend/web/inline_workers.h"
#include "backend/web/page_calls.h"
#include "backend/web/page_content.h"
#include "backend/web/web_downloads.h"
#include "engine/dump.h"
#include "engine/log.h"
#include "web/frame_cost.h"
#include "web/page_options.h"
#include "web/web_platform.h"

namespace {

constexpr double kStepMs = 1000.0 / 60.0;
/// A page that falls further behind (a slow phone, a tab just shown again) drops the time
/// past this many steps rather than racing to catch up.
constexpr int kMostStepsPerFrame = 4;
/// SVG pixels the next scenes' pictures are rasterised by a frame: one band of a background
/// on a phone's 2401x1081 canvas, about 20 ms of a mid-range phone's frame.
constexpr std::size_t kPreparedPixelsPerFrame = 1u << 16;
/// New texts the painter makes in a frame (FramePainter::useTextShare): one takes about 5 ms of a
/// mid-range phone's frame at its canvas, nine that a popup first shows took 46 ms together.
constexpr int kNewTextsPerFrame = 2;

struct Page {
  app::PageOptions page;
  engine::sdl::Window window;
  std::unique_ptr<engine::sdl::MixerAudio> mixer;
  std::unique_ptr<app::Runtime> rt;
  std::unique_ptr<app::FrameDriver> driver;
  std::unique_ptr<app::WindowFrames> frames;
  engine::web::PageContent content;
  std::unique_ptr<engine::sdl::ScenePreparation> preparation;
  engine::web::QueuedWorkers* decoders = nullptr;  ///< the downloads' (WebDownloads)
  std::unique_ptr<app::FrameCostRun> cost;  ///< with ?cost=: measuring instead of playing
  double lastMs = -1, owedMs = 0, drawn = 0;
  double preparationMs = 0, soundMs = 0;  ///< of the frame under way
  bool soundOpened = false;
  std::uint64_t rasterPixelsBefore = 0;     ///< the painter's, as the frame under way began
};

Page* thePage = nullptr;

/// Where a frame's time went, for bench/web/long_frames.mjs: pushed to globalThis.ldFrameWork
/// when the page has one (the measurement makes it), with the time it ended. The painter's
/// figures are of its own rasters and texts in the frame; `jobsMs` is every job the workers
/// ran in it (a downloaded picture decoded, the preparation's builds and bitmaps); the rest
/// of `ms` is the drawing itself and the show.
EM_JS(void, ld_frame_work, (double frame, int steps, double ms, double preparationMs, double rasterMs, double rasterPixels,
                            double textMs, double texts, const char* scene, const double* parts), {
  const record = globalThis.ldFrameWork;
  if (!record) return;
  const part = (i) => HEAPF64[(parts >> 3) + i];
  record.push({frame, steps, ms, preparationMs, rasterMs, rasterPixels, textMs, texts, scene: UTF8ToString(scene),
               preparing: {read: part(0), build: part(1), compose: part(2), jobs: part(3), bands: part(4), upload: part(5),
                           texts: part(6)},
               stepsMs: part(7), soundMs: part(8), standInsGivenUp: part(9), jobsMs: part(10),
               at: performance.now()});
});

void end(const std::string& why) {
  emscripten_cancel_main_loop();
  if (thePage && thePage->mixer) thePage->mixer->close();
  std::printf("laundry-day: %s\n", why.c_str());
  std::fflush(stdout);
  ld_page_ended(why.c_str());
}

/// Opens the sound device (tens of milliseconds on a phone); without one the game plays
/// silently.
void openSound(Page& p) {
  const double start = emscripten_get_now();
  std::string why;
  if (!p.mixer->open(&why)) {
    engine::logEngine("no sound in this page (" + why + "); playing silently");
    p.mixer->close();
  }
  p.soundMs = emscripten_get_now() - start;
}

/// One animation frame: the fixed steps due since the last (or the page's fixed number),
/// then one drawing. The second opens the sound device and does nothing else: that frame
/// with a step and a drawing too went past 100 ms on a phone. The game's steps owed for it
/// are run in the next.
void animationFrame(void*) {
  Page& p = *thePage;
  const double now = emscripten_get_now();
  if (p.drawn == 1 && !p.soundOpened) {
    p.soundOpened = true;
    openSound(p);
    ld_page_frame_drawn(++p.drawn);
    const double parts[11] = {0, 0, 0, 0, 0, 0, 0, 0, p.soundMs, 0, 0};
    ld_frame_work(p.drawn, 0, emscripten_get_now() - now, 0, 0, 0, 0, 0, p.rt->world->sceneName().c_str(), parts);
    return;
  }
  int steps = p.page.stepsPerFrame;
  if (steps <= 0) {
    p.owedMs += p.lastMs < 0 ? kStepMs : now - p.lastMs;
    steps = int(p.owedMs / kStepMs);
    if (steps == 0) {
      p.lastMs = now;
      return;  // a screen faster than 60 per second: this one shows the last frame again
    }
    p.owedMs = steps > kMostStepsPerFrame ? 0 : p.owedMs - steps * kStepMs;
    steps = std::min(steps, kMostStepsPerFrame);
  }
  p.lastMs = now;
  const engine::sdl::FramePainter::OwnWork before = p.window.painter()->ownWork();
  p.rasterPixelsBefore = before.rasterPixels;
  const engine::sdl::ScenePreparation::Work preparedBefore = p.preparation->work();
  const engine::sdl::PreparedRasters::Work rastersBefore = p.preparation->rasters().work();
  const auto* workers = dynamic_cast<const engine::web::InlineWorkers*>(p.rt->workers.get());
  const double jobsBefore = (workers ? workers->jobsMs() : 0) + p.decoders->jobsMs();
  p.preparationMs = p.soundMs = 0;
  const bool goOn = p.frames->frame(steps);
  if (!p.driver->failure().empty()) return end("failed: " + p.driver->failure());
  ld_page_frame_drawn(++p.drawn);
  const engine::sdl::FramePainter::OwnWork& after = p.window.painter()->ownWork();
  const engine::sdl::ScenePreparation::Work& prepared = p.preparation->work();
  const engine::sdl::PreparedRasters::Work& rasters = p.preparation->rasters().work();
  const double parts[] = {prepared.readMs - preparedBefore.readMs,       prepared.buildMs - preparedBefore.buildMs,
                          prepared.composeMs - preparedBefore.composeMs, rasters.startMs - rastersBefore.startMs,
                          rasters.bandsMs - rastersBefore.bandsMs,       rasters.uploadMs - rastersBefore.uploadMs,
                          prepared.textMs - preparedBefore.textMs,
                          p.frames->lastStepsMs(),
                          p.soundMs,
                          double(after.standInsGivenUp - before.standInsGivenUp),
                          (workers ? workers->jobsMs() : 0) + p.decoders->jobsMs() - jobsBefore};
  ld_frame_work(p.drawn, steps, emscripten_get_now() - now, p.preparationMs, after.rasterMs - before.rasterMs,
                double(after.rasterPixels - before.rasterPixels), after.textMs - before.textMs,
                double(after.texts - before.texts), p.rt->world->sceneName().c_str(), parts);
  if (goOn) return;
  if (p.driver->autoplayFinished()) return end("the bot is back Home after the end screen");
  if (!p.driver->failure().empty()) return end("failed: " + p.driver->failure());
  end("the game has ended");
}

/// With ?cost=: one scene measured an animation frame, then the run ends.
void costFrame(void*) {
  if (thePage->cost->next()) return;
  emscripten_cancel_main_loop();
  ld_page_ended("measured");
}

}  // namespace

/// The page was hidden or shown again: the sound pauses at once (the animation frames stop
/// while hidden, so the next frame would come too late) and goes on when shown.
extern "C" EMSCRIPTEN_KEEPALIVE void ld_web_visibility_changed(int hidden) {
  if (thePage && thePage->frames) thePage->frames->setHidden(hidden != 0);
}

/// The system back button (the page's history went back): the game's back key, handled in
/// the next frame as Escape is (popups first, then the quit dialog).
extern "C" EMSCRIPTEN_KEEPALIVE void ld_web_back() {
  if (thePage && thePage->frames) thePage->frames->takeInput({engine::InputEvent::Kind::BackKey, 0, 0});
}

/// For the page's tests and a developer's console (gameDebug in page.js): the world as the
/// desktop's --dump writes it, and where a world point is on the canvas, in canvas pixels.
EM_JS(void, ld_publish_debug, (const char* kind, const char* json), {
  globalThis.gameDebugAnswer = globalThis.gameDebugAnswer || {};
  globalThis.gameDebugAnswer[UTF8ToString(kind)] = JSON.parse(UTF8ToString(json));
});

extern "C" EMSCRIPTEN_KEEPALIVE void ld_web_dump() {
  if (!thePage || !thePage->rt) return;
  ld_publish_debug("dump", engine::dumpWorld(*thePage->rt->world).dump().c_str());
}

extern "C" EMSCRIPTEN_KEEPALIVE void ld_web_to_screen(float x, float y) {
  if (!thePage || !thePage->rt) return;
  const engine::Vec2 p = thePage->rt->world->worldToScreen({x, y, 0});
  ld_publish_debug("screen", ("[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]").c_str());
}

/// With ?finger=1 the bot hands each step of its gestures to the page's test (a real touch
/// through the browser): the step out and what the finger did so far, and the finger's word
/// that it has made a step.
extern "C" EMSCRIPTEN_KEEPALIVE void ld_web_finger() {
  if (!thePage || !thePage->driver || !thePage->driver->handOut()) return;
  ld_publish_debug("finger", thePage->driver->handOut()->reportJson().c_str());
}

/// `brings` 0: a move that left the finger in its pixel (no touch event comes for it).
extern "C" EMSCRIPTEN_KEEPALIVE void ld_web_finger_made(double seq, int brings) {
  if (thePage && thePage->driver && thePage->driver->handOut())
    thePage->driver->handOut()->made((long long)seq, brings != 0);
}

int main() {
  auto page = std::make_unique<Page>();
  Page& p = *page;
  p.page = app::pageOptions();
  const app::Options& o = p.page.options;
  engine::sdl::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.contentDir = o.content;
  std::string error;
  if (!p.window.open(wo, &error)) {
    ld_page_ended(("failed: cannot draw in this page: " + error).c_str());
    return 1;
  }
  p.mixer = std::make_unique<engine::sdl::MixerAudio>(o.content);
  // No loader thread in a page: the stream and the clips open a piece a frame (afterDraw),
  // each once its file has arrived (the sounds come after the first frame).
  p.mixer->decodeInSteps();
  p.mixer->setFilesComing(&engine::web::PageContent::fileComing);  // the sounds' package
  try {
    p.rt = std::make_unique<app::Runtime>(o, p.mixer.get(), app::webPlatform());
  } catch (const std::exception& e) {
    ld_page_ended((std::string("failed: ") + e.what()).c_str());
    return 1;
  }
  p.rt->world->setContentArrival(&p.content);
  p.rt->content->setOnItsWay([](const std::string& path) { return engine::web::PageContent::fileComing(path) >= 0; });
  p.decoders = &static_cast<engine::web::WebDownloads&>(*p.rt->downloads).decoders();
  app::keepTheTermsFirst(p.rt->options, *p.rt->settings);
  auto announce = p.rt->world->onSceneLoaded;
  p.rt->world->onSceneLoaded = [announce](const std::string& scene) {
    if (announce) announce(scene);
    ld_page_scene(scene.c_str());
  };
  p.driver = std::make_unique<app::FrameDriver>(*p.rt);
  if (o.autoplay) p.driver->startAutoplay(false, o.autoplayUntil, o.autoplayHints);
  if (o.autoplay && p.page.fingerBot) p.driver->handOutGestures();
  p.frames = std::make_unique<app::WindowFrames>(o, *p.rt, *p.driver, p.window);
  if (!p.page.costPlans.empty()) {
    p.cost = std::make_unique<app::FrameCostRun>(p.page, app::webPlatform(), p.mixer.get(), p.window);
    thePage = page.release();
    emscripten_set_main_loop_arg(costFrame, nullptr, 0, 0);
    return 0;
  }
  try {
    p.rt->start();
  } catch (const std::exception& e) {
    ld_page_ended((std::string("failed: ") + e.what()).c_str());
    return 1;
  }
  // The next scenes' pictures are made while a scene runs, a little each frame, so that the
  // frame that switches finds them made (the page has no threads: see inFrames).
  p.preparation = std::make_unique<engine::sdl::ScenePreparation>(*p.rt->world, *p.window.painter(), p.window.renderer(),
                                                                  p.rt->workers.get(), o.content);
  p.preparation->inFrames(kPreparedPixelsPerFrame);
  p.window.painter()->useTextShare(kNewTextsPerFrame);
  {
    std::vector<std::string> overlay;
    for (const char* picture : engine::test_ads::AdOverlayPictures::all()) overlay.emplace_back(picture);
    p.preparation->alsoOverScenes(std::move(overlay));
  }
  p.frames->setAfterDraw([&p] {
    // Each frame after the one that opened the sound device does one piece of work: the
    // music's stream opened or a clip decoded, until every voice asked for sounds; else a
    // downloaded picture decoded; else, unless the drawing made a frame's share of rasters,
    // the next scenes prepared.
    double start = emscripten_get_now();
    if (p.mixer->decodeStep()) {
      p.soundMs += emscripten_get_now() - start;
      return;
    }
    if (p.decoders->runOne()) return;  // a downloaded picture: the frame's piece of work
    // A frame whose drawing made its share of sharp pixels itself (a switch into a scene
    // whose pictures were not ready) has done its piece.
    if (p.window.painter()->ownWork().rasterPixels - p.rasterPixelsBefore >= kPreparedPixelsPerFrame) return;
    start = emscripten_get_now();
    p.preparation->afterFrame(p.window.width(), p.window.height());
    p.preparationMs = emscripten_get_now() - start;
  });
  thePage = page.release();
  // 0: the browser's animation frame paces the loop; main returns and the page lives on.
  emscripten_set_main_loop_arg(animationFrame, nullptr, 0, 0);
  return 0;
}
