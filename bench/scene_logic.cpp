// Logic cost of one frame of every scene, headless: the scene loaded over the real content
// with the game's behaviours, warmed up for two seconds of game time, then stepped. A scene
// that moves on by itself (loading screens) is loaded again outside the timing, so every
// timed frame is a frame of that scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "engine/replay.h"

#include "scene_world.h"
#include "summary.h"

namespace {

constexpr int kWarmUpFrames = 120;

void frameOf(benchmark::State& state, const std::string& scene) {
  engine::configureLog({.toStderr = false});
  bench::SceneWorld w;
  if (!w.load(scene, kWarmUpFrames)) {
    state.SkipWithError("scene does not load");
    return;
  }
  std::int64_t reloads = 0;
  for (auto _ : state) {
    w.frame();
    if (w.leftScene()) {
      state.PauseTiming();
      w.load(scene, 1);
      ++reloads;
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = static_cast<double>(w.world().activeObjects().size());
  state.counters["reloads"] = static_cast<double>(reloads);
}

// The scene played through its committed replay from its first frame: pointer input,
// hit tests, drags and what they set off. Ends of the replay or of the scene start a fresh
// run outside the timing. "worst_us" is the slowest single frame seen that stayed in the
// scene; "switch_us" the slowest frame that ended by loading the next scene (its load is part
// of that frame).
void playedFrameOf(benchmark::State& state, const std::string& scene, const std::string& replayText) {
  engine::configureLog({.toStderr = false});
  std::vector<engine::ReplayCommand> commands;
  std::string error;
  if (!engine::parseReplay(replayText, commands, error)) {
    state.SkipWithError(("replay: " + error).c_str());
    return;
  }
  bench::SceneWorld w;
  std::optional<engine::ReplayPlayer> player;
  auto restart = [&] {
    if (!w.load(scene, 0)) return false;
    player.emplace(w.world(), commands);
    return true;
  };
  if (!restart()) {
    state.SkipWithError("scene does not load");
    return;
  }
  double worst = 0, switchWorst = 0;
  std::int64_t runs = 1;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool more = player->beforeFrame();
    w.frame();
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    const bool left = w.leftScene();
    if (left)
      switchWorst = std::max(switchWorst, us);  // the frame that loaded the next scene
    else
      worst = std::max(worst, us);
    if (!more || left) {
      state.PauseTiming();
      restart();
      ++runs;
      state.ResumeTiming();
    }
  }
  state.counters["worst_us"] = worst;
  state.counters["switch_us"] = switchWorst;
  state.counters["runs"] = static_cast<double>(runs);
}

}  // namespace

int main(int argc, char** argv) {
  engine::configureLog({.toStderr = false});
  engine::Content content(LD_CONTENT_DIR);
  const std::vector<std::string> scenes = bench::allScenes(content);
  for (const std::string& scene : scenes)
    benchmark::RegisterBenchmark(("Logic/" + scene).c_str(), frameOf, scene)->Unit(benchmark::kMicrosecond);
  for (const std::string& scene : scenes)
    if (auto text = content.read("replays/" + scene + ".txt"))
      benchmark::RegisterBenchmark(("Played/" + scene).c_str(), playedFrameOf, scene, *text)
          ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  bench::KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto busiest = [&](const std::string& family, std::string* scene) {
    double worst = -1;
    for (const auto& [name, k] : reporter.kept)
      if (name.rfind(family + "/", 0) == 0 && k.realNs > worst) {
        worst = k.realNs;
        *scene = name.substr(family.size() + 1);
      }
    return worst;
  };
  std::string scene;
  if (double ns = busiest("Logic", &scene); ns >= 0)
    bench::row("logic frame, idle, busiest scene (" + scene + ")", "< 0.2 ms", bench::fixed(ns / 1e6, 4) + " ms",
               "build-release/bin/bench_scene_logic --benchmark_filter=Logic/");
  if (double ns = busiest("Played", &scene); ns >= 0)
    bench::row("logic frame, played by its replay, busiest scene (" + scene + ")", "< 0.2 ms",
               bench::fixed(ns / 1e6, 4) + " ms (slowest single frame " +
                   bench::fixed(reporter.kept["Played/" + scene].counters["worst_us"] / 1e3, 2) + " ms)",
               "build-release/bin/bench_scene_logic --benchmark_filter=Played/");
  benchmark::Shutdown();
  return 0;
}
