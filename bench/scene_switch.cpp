// The frame that enters a scene, for every switch of the day: the scene it comes from runs
// with a frame painter (and, when preparing, ScenePreparation with a pool of two workers, as
// the window run has them), then the switch is timed. It spans two frames: the switching frame
// (the world's step that loads the new scene, which shows the previous scene's held picture)
// and the entry frame (the new scene's first-frame calls and its first drawing: the textures
// the painter makes, then the drawing). Each frame counts the step, its draw list, the
// painter's draw and the preparation's own work, the game's own work as --frame-times counts
// it (presenting is not in it); the slower of the two is the switch's figure.
//
// Modes: "before" (no preparation: the painter rasterises every new picture in the switch
// frame) and "prepared" (the scene left is given until everything it prepares is ready, at
// most kMostFramesBefore frames; the frames it took are reported). A scene that moves on by
// itself before then switches where it goes, and that frame is the one timed.
//
// Renderers: SDL's software renderer on a 1280x768 surface, and the accelerated renderer of a
// window when a display is there (`xvfb-run -a`).
//
// Counters (milliseconds, medians of the runs): switch_ms (the whole frame), load_ms (the
// step), draw_ms (draw list and painter), prep_ms (the preparation), steady_ms (a frame of the
// new scene 30 frames later), worst_ms (the slowest switch frame of the runs), rasters (SVG
// rasterisations the painter made itself in the two frames), frames_before (frames the scene
// left ran), predicted (1 when the scene left listed the new one among its next scenes).
//
// Options besides Google Benchmark's: --no-window (software renderer only); --runs N (runs of
// each switch, default 5).
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/sdl/frame_painter.h"
#include "backend/sdl/scene_preparation.h"
#include "backend/sdl/image_decode.h"
#include "backend/desktop/worker_pool.h"
#include "render_targets.h"
#include "scene_world.h"
#include "shell/loading_target.h"
#include "summary.h"

namespace {

constexpr int kWidth = 1280, kHeight = 768;
constexpr int kMostFramesBefore = 600;
constexpr int kFramesBeforeUnprepared = 30;
constexpr int kSteadyAfter = 30;

/// One switch of the day: from the scene the bot comes from, to the scene entered.
struct Switch {
  const char* from;
  const char* to;
  bool firstStart = false;     ///< the terms not accepted yet (the day's first part)
  const char* target = "";     ///< the loading screen's target, when `from` is the loading screen
};

/// The day as the bot plays it: the first start's path to Home, then each activity through
/// the loading screen, the end screen, and Home again.
const std::vector<Switch>& day() {
  static const std::vector<Switch> all = {
      {"Start", "Terms", true},
      {"Terms", "Intro", true},
      {"Intro", "HomeLoading"},
      {"HomeLoading", "Home"},
      {"Home", "AdmobLoading", false, "Washing"},
      {"AdmobLoading", "Washing", false, "Washing"},
      {"AdmobLoading", "Hanging", false, "Hanging"},
      {"AdmobLoading", "Sorting", false, "Sorting"},
      {"AdmobLoading", "LineUp", false, "LineUp"},
      {"AdmobLoading", "DressUp", false, "DressUp"},
      {"AdmobLoading", "End", false, "End"},
      {"AdmobLoading", "Home", false, "Home"},
  };
  return all;
}

using bench::Target;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

struct Measured {
  double load = 0, draw = 0, prep = 0, steady = 0;
  double total() const { return load + draw + prep; }
  std::uint64_t rasters = 0;
  int framesBefore = 0;
  bool predicted = false;
  std::string error;
};

/// One run of a switch: a fresh world brought to `from`, its frames, then the switch frame.
Measured runSwitch(const Target& target, const Switch& sw, bool prepare) {
  Measured m;
  bench::SceneWorld w;
  w.firstStart(sw.firstStart);
  if (!w.load(sw.from, 0)) {
    m.error = std::string("cannot load ") + sw.from;
    return m;
  }
  if (*sw.target) w.world().classValues().of<game::LoadingTarget>().name = sw.target;
  engine::sdl::FramePainter painter(target.renderer, LD_CONTENT_DIR, "");
  std::unique_ptr<engine::desktop::WorkerPool> pool;
  std::unique_ptr<engine::sdl::ScenePreparation> preparation;
  if (prepare) {
    pool = std::make_unique<engine::desktop::WorkerPool>(2, engine::sdl::releaseDecoderThreadState);
    preparation = std::make_unique<engine::sdl::ScenePreparation>(w.world(), painter, target.renderer, pool.get(),
                                                                  LD_CONTENT_DIR);
  }
  engine::DrawList list;
  // One frame as the window run makes it; its parts timed into `into` when given.
  auto frame = [&](Measured* into) {
    auto t0 = Clock::now();
    w.frame();
    const double load = msSince(t0);
    auto t1 = Clock::now();
    w.world().drawList(list);
    painter.draw(list, nullptr, kWidth, kHeight);
    const double draw = msSince(t1);
    auto t2 = Clock::now();
    if (preparation) preparation->afterFrame(kWidth, kHeight);
    const double prep = msSince(t2);
    if (into) *into = {load, draw, prep};
    if (target.present) SDL_RenderPresent(target.renderer);
  };
  auto settled = [&] {
    if (!preparation) return m.framesBefore >= kFramesBeforeUnprepared;
    const auto c = preparation->rasters().counts();
    return preparation->knows(sw.to) && preparation->buildsUnderWay() == 0 &&
           preparation->rasters().jobsUnderWay() == 0 && c.uploaded == c.held;
  };
  Measured timed;
  bool switched = false;
  while (!switched) {
    if (preparation) {
      const auto& next = preparation->nextScenes();
      m.predicted = std::find(next.begin(), next.end(), sw.to) != next.end();
    }
    if (m.framesBefore >= kMostFramesBefore || settled()) w.world().switchScene(sw.to);
    const std::uint64_t made = painter.rastersMade();
    frame(&timed);
    if (w.world().sceneName() != sw.from) {
      switched = true;
      m.rasters = painter.rastersMade() - made;
    } else {
      ++m.framesBefore;
    }
  }
  if (w.world().sceneName() != sw.to) {
    m.error = std::string(sw.from) + " went to " + w.world().sceneName() + ", not " + sw.to;
    return m;
  }
  // The switching frame loads the scene and shows the previous one's held picture; the next
  // frame runs the scene's first-frame calls and draws it for the first time. Both must fit in
  // a frame: the slower of the two is the figure, and the rasters of both count.
  Measured entry;
  const std::uint64_t madeEntry = painter.rastersMade();
  frame(&entry);
  m.rasters += painter.rastersMade() - madeEntry;
  const Measured& slower = entry.total() > timed.total() ? entry : timed;
  m.load = slower.load;
  m.draw = slower.draw;
  m.prep = slower.prep;
  for (int i = 0; i < kSteadyAfter; ++i) frame(&timed);
  m.steady = timed.total();
  return m;
}

int gRuns = 5;

void benchSwitch(benchmark::State& state, const Target* target, const Switch* sw, bool prepare) {
  std::vector<double> total, load, draw, prep, steady, rasters, before;
  double worst = 0;
  bool predicted = true;
  for (auto _ : state) {
    for (int r = 0; r < gRuns; ++r) {
      Measured m = runSwitch(*target, *sw, prepare);
      if (!m.error.empty()) {
        state.SkipWithError(m.error.c_str());
        return;
      }
      total.push_back(m.total());
      load.push_back(m.load);
      draw.push_back(m.draw);
      prep.push_back(m.prep);
      steady.push_back(m.steady);
      rasters.push_back(static_cast<double>(m.rasters));
      before.push_back(m.framesBefore);
      worst = std::max(worst, m.total());
      predicted = predicted && (m.predicted || !prepare);
    }
    state.SetIterationTime(median(total) / 1000.0);
  }
  state.counters["switch_ms"] = median(total);
  state.counters["load_ms"] = median(load);
  state.counters["draw_ms"] = median(draw);
  state.counters["prep_ms"] = median(prep);
  state.counters["steady_ms"] = median(steady);
  state.counters["worst_ms"] = worst;
  state.counters["rasters"] = median(rasters);
  state.counters["frames_before"] = median(before);
  state.counters["predicted"] = predicted ? 1 : 0;
}

std::string nameOf(const Target& t, const Switch& sw, bool prepare) {
  return "Switch/" + t.name + "/" + (prepare ? "prepared" : "before") + "/" + sw.from + "-" + sw.to;
}

}  // namespace

int main(int argc, char** argv) {
  bool window = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-window") == 0) window = false;
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) gRuns = std::max(1, std::atoi(argv[i + 1]));
  }
  engine::configureLog({.toStderr = false});
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  TTF_Init();

  bench::RenderTargets renderTargets(kWidth, kHeight, window);
  const auto& targets = renderTargets.all;

  for (const auto& t : targets)
    for (bool prepare : {false, true})
      for (const Switch& sw : day())
        benchmark::RegisterBenchmark(nameOf(*t, sw, prepare).c_str(), benchSwitch, t.get(), &sw, prepare)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  bench::KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Per renderer: each switch before and prepared, and the slowest prepared switch.
  for (const auto& t : targets) {
    std::printf("\n%s renderer, %dx%d, milliseconds of the game's own work (median of %d runs)\n\n", t->name.c_str(),
                kWidth, kHeight, gRuns);
    std::printf("| switch | before | rasters | prepared | rasters | load | draw | prep | worst | frames before | steady |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    double slowest = 0;
    std::string slowestName;
    for (const Switch& sw : day()) {
      auto b = reporter.kept.find(nameOf(*t, sw, false));
      auto p = reporter.kept.find(nameOf(*t, sw, true));
      if (b == reporter.kept.end() && p == reporter.kept.end()) continue;
      std::map<std::string, double> none;
      auto& bc = b == reporter.kept.end() ? none : b->second.counters;
      auto& pc = p == reporter.kept.end() ? none : p->second.counters;
      std::printf("| %s → %s | %.1f | %.0f | %.1f | %.0f | %.1f | %.1f | %.1f | %.1f | %.0f%s | %.1f |\n", sw.from,
                  sw.to, bc["switch_ms"], bc["rasters"], pc["switch_ms"], pc["rasters"], pc["load_ms"], pc["draw_ms"],
                  pc["prep_ms"],
                  pc["worst_ms"], pc["frames_before"], pc["predicted"] > 0 ? "" : " (not predicted)",
                  pc["steady_ms"]);
      if (pc["switch_ms"] > slowest) {
        slowest = pc["switch_ms"];
        slowestName = std::string(sw.from) + " → " + sw.to;
      }
    }
    if (slowest > 0)
      bench::row("switch frame, " + t->name + ", slowest switch of the day (" + slowestName + ")", "<= 16.7 ms",
                 bench::fixed(slowest, 1) + " ms",
                 "build-release/bin/bench_scene_switch --benchmark_filter=" + t->name + "/prepared");
  }

  benchmark::Shutdown();
  renderTargets.close();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}
