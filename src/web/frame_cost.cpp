/*
 * Builds one JSON report over repeated calls to next(). Each call takes the next named scene
 * through a Runtime of its own, and measure() or failed() appends one object to the shared stream
 * plans_. The call after the last scene wraps those objects in an array and hands it to the page.
 * A scene that throws while loading costs only its own entry, so the later scenes are still
 * measured.
 */
#include "web/frame_cost.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/runtime.h"
#include "engine/json_lite.h"

namespace app {
namespace {

constexpr int kWarmUpSteps = 120;

EM_JS(void, publish_cost, (const char* json), {
  const report = JSON.parse(UTF8ToString(json));
  globalThis.gameReport = globalThis.gameReport || {};
  globalThis.gameReport.cost = report;
  console.log("game: cost " + JSON.stringify(report));
});

/// How far the measuring is, for a look from the page while it goes on.
EM_JS(void, publish_cost_progress, (int measured, int of), {
  globalThis.gameReport = globalThis.gameReport || {};
  globalThis.gameReport.costProgress = {measured : measured, of : of};
});

// Takes a copy because nth_element reorders it. With an even count this is the upper middle value:
// {1, 2, 3, 4} gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace

FrameCostRun::FrameCostRun(const PageOptions& page, const Platform& platform, engine::AudioOut* audio,
                           engine::sdl::Window& window)
    : page_(page), returning_(platform), audio_(audio), window_(window) {
  // A returning player's run, as the desktop benchmark's: the terms accepted before, in a
  // store of its own (nothing of the page's stored settings is read or written).
  returning_.services = [base = platform.services](const Options& o, const engine::Deployment& d,
                                                   const engine::Content& content) {
    PlatformServices s = base(o, d, content);
    s.settings = std::make_unique<engine::SettingsStore>();
    s.settings->setInt("CheckTermsOfUse", 1);
    return s;
  };
  // Six significant digits, not six decimals: 1234.5678 is written as 1234.57.
  plans_.precision(6);
}

bool FrameCostRun::next() {
  if (measured_ < page_.costPlans.size()) {
    // The index moves on before the scene is measured, so a failed scene is counted in the
    // progress and not tried again.
    measure(page_.costPlans[measured_++]);
    publish_cost_progress(int(measured_), int(page_.costPlans.size()));
    return true;
  }
  publish_cost(("{\"plans\":[" + plans_.str() + "]}").c_str());
  return false;
}

void FrameCostRun::failed(const std::string& name, const std::string& why) {
  plans_ << (plans_.tellp() > 0 ? "," : "") << "{\"name\":" << engine::jsonQuoted(name)
         << ",\"failure\":" << engine::jsonQuoted(why) << "}";
}

void FrameCostRun::measure(const std::string& name) {
  // The scene in a fresh run: the first scene, then a switch to it, then the warm-up.
  std::unique_ptr<Runtime> rt;
  try {
    rt = std::make_unique<Runtime>(page_.options, audio_, returning_);
  } catch (const std::exception& e) {
    return failed(name, e.what());
  }
  rt->world->random().seed(1);
  auto frame = [&] {
    rt->ads->advance(1.0 / 60.0);
    // While an ad covers the game only the ads' clock runs, so a frame is not necessarily a world
    // step.
    if (!rt->ads->covering()) rt->world->step(1.0f / 60.0f);
  };
  try {
    const std::string first = rt->content->firstScene();
    rt->world->loadSceneNow(first);
    if (name != first) {
      frame();
      rt->world->switchScene(name);
      frame();
    }
  } catch (const std::exception& e) {
    return failed(name, e.what());
  }
  if (rt->world->sceneName() != name) return failed(name, "the run is in " + rt->world->sceneName());
  for (int i = 0; i < kWarmUpSteps; ++i) frame();
  // The list is taken once and drawn repeatedly, so the timing holds drawing alone and no game
  // steps.
  rt->world->drawList(list_);
  auto lookup = [&](std::uint64_t id) { return rt->world->runtimeImage(id); };
  auto perDraw = [&](int count) {
    const double t0 = emscripten_get_now();
    for (int i = 0; i < count; ++i) window_.draw(list_, lookup);
    // One wait for each batch, inside the timed span: its cost is shared out over `count` draws.
    window_.waitForGpu();
    return (emscripten_get_now() - t0) / count;
  };
  perDraw(1);  // makes the painter's textures
  // perDraw gives milliseconds a draw, so times `batch` it is the batch's length. At 1.5 ms a
  // draw, 4 take 6 ms, 8 take 12 and 16 take 24, which ends the doubling at 16. The cap of 256
  // wins for very quick draws, whose batches may then stay under 20 ms.
  int batch = 4;
  while (batch < 256 && perDraw(batch) * batch < 20) batch *= 2;
  std::vector<double> samples;
  for (int i = 0; i < page_.costSamples; ++i) samples.push_back(perDraw(batch));
  plans_ << (plans_.tellp() > 0 ? "," : "") << "{\"name\":" << engine::jsonQuoted(name) << ",\"items\":" << list_.items.size()
         << ",\"painterUs\":" << median(samples) * 1000 << ",\"batch\":" << batch << ",\"samples\":" << samples.size()
         << "}";
}

}  // namespace app
