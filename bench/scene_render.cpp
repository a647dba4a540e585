// Render cost of one frame of every scene: the frame painter drawing the scene's DrawList
// versus the bare-SDL floor drawing the same textures at the same places (bench/bare_frame.h),
// on the same renderer. Each scene is warmed up for two seconds of game time, its DrawList is
// taken once and drawn again and again, so only drawing is timed.
//
// Renderers: SDL's software renderer on a 1280x768 surface (always), and the accelerated
// renderer of a 1280x768 window when a display is there (run under `xvfb-run -a`); window
// frames include SDL_RenderPresent on both sides, so the driver finishes its work. The
// floor is the faster of two bare programs: one sending the painter's own triangles
// (SDL_RenderGeometry), one written the plain way (SDL_RenderCopyExF).
//
// Also: a synthetic frame of 200 SVG sprites (mixed pictures, sizes, turns, mirrors, tints),
// and the texture memory the painter holds after drawing each scene.
//
// Options besides Google Benchmark's: --no-window (software renderer only);
// --write-plan SCENE FRAMES FILE (writes a bare plan for bench_bare_start and exits);
// --write-plans FRAMES DIR (a plan of every frame drawn here, for the bare web page).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "backend/sdl/frame_painter.h"
#include "plan_from_list.h"
#include "render_targets.h"
#include "scene_world.h"
#include "summary.h"

namespace {

constexpr int kWidth = 1280, kHeight = 768;
constexpr int kWarmUpFrames = 120;

using bench::Target;

struct Scene {
  std::string name;
  engine::DrawList list;
  bare::Plan plan;
  engine::sdl::FramePainter::TextureMemory memory;
};

/// 200 sprites over the view: SVG pictures of the content, turned, mirrored, tinted.
engine::DrawList syntheticFrame(const engine::Content& content) {
  std::vector<std::pair<std::string, std::pair<int, int>>> pictures;
  for (const char* folder : {"art/common", "art/washing", "art/hanging", "art/dressup", "art/shell"}) {
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(content.pathOf(folder), ec))
      if (e.path().extension() == ".svg") found.push_back(std::string(folder) + "/" + e.path().filename().string());
    std::sort(found.begin(), found.end());
    for (std::size_t i = 0; i < found.size() && i < 6; ++i)
      if (auto size = content.imageSize(found[i])) pictures.push_back({found[i], *size});
  }
  engine::DrawList list;
  if (pictures.empty()) return list;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-8, 8), y(-4.8f, 4.8f), turn(-180, 180), scale(0.3f, 1.0f), unit(0, 1);
  for (int i = 0; i < 200; ++i) {
    const auto& [path, size] = pictures[std::size_t(i) % pictures.size()];
    engine::DrawItem item;
    auto& s = item.sprite;
    s.image.path = path;
    s.image.imageWidth = size.first;
    s.image.imageHeight = size.second;
    const float k = scale(rng);
    s.size = {size.first / 100.0f * k * (i % 7 == 0 ? -1.0f : 1.0f), size.second / 100.0f * k};
    s.centre = {x(rng), y(rng)};
    s.rotationDeg = i % 3 == 0 ? turn(rng) : 0;
    s.tint = {1, 1, 1, i % 5 == 0 ? 0.6f : 1.0f};
    list.items.push_back(item);
  }
  return list;
}

std::vector<Scene>& scenes() {
  static std::vector<Scene> all;
  return all;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// One iteration draws the frame three times, painter, bare geometry, bare copy-ex, each
// timed on its own: machine load that comes and goes then falls on all three alike.
// The counters are the medians in microseconds.
void drawScene(benchmark::State& state, const Target* target, const Scene* scene) {
  engine::sdl::FramePainter painter(target->renderer, LD_CONTENT_DIR, "");
  const engine::sdl::ImageLookup none = [](std::uint64_t) -> const engine::RuntimeImage* { return nullptr; };
  bare::Frame frame;
  std::string error;
  if (!frame.prepare(target->renderer, scene->plan, LD_CONTENT_DIR, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto timed = [&](auto&& draw) {
    auto t0 = std::chrono::steady_clock::now();
    draw();
    if (target->present) SDL_RenderPresent(target->renderer);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  };
  auto paint = [&] { painter.draw(scene->list, none, kWidth, kHeight); };
  auto geometry = [&] { frame.drawGeometry(); };
  auto copyex = [&] { frame.drawCopyEx(); };
  timed(paint);  // makes the painter's textures
  timed(geometry);
  timed(copyex);
  std::vector<double> p, g, c;
  std::size_t turn = 0;
  for (auto _ : state) {
    // The order turns each time: a driver that finishes the previous frame late charges it
    // to whichever draw comes next.
    for (std::size_t k = 0; k < 3; ++k) {
      switch ((turn + k) % 3) {
        case 0: p.push_back(timed(paint)); break;
        case 1: g.push_back(timed(geometry)); break;
        default: c.push_back(timed(copyex)); break;
      }
    }
    ++turn;
  }
  const double mp = median(p), mg = median(g), mc = median(c);
  state.counters["painter_us"] = mp;
  state.counters["geometry_us"] = mg;
  state.counters["copyex_us"] = mc;
  state.counters["ratio"] = mp / std::min(mg, mc);
  state.counters["items"] = static_cast<double>(scene->list.items.size());
}

}  // namespace

/// --write-plan SCENE FRAMES FILE: the scene's frame after FRAMES steps as a bare plan (for
/// bench_bare_start and the bare web page). SCENE "Synthetic200" is the synthetic frame
/// (FRAMES is then ignored).
int writePlan(const std::string& scene, int frames, const std::string& file) {
  bench::SceneWorld w;
  engine::DrawList list;
  if (scene == "Synthetic200") {
    list = syntheticFrame(w.content());
  } else if (w.load(scene, frames)) {
    w.world().drawList(list);
  } else {
    std::fprintf(stderr, "cannot load scene %s\n", scene.c_str());
    return 1;
  }
  if (!bare::save(bench::planFrom(list, w.content(), kWidth, kHeight), file)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}

/// --write-plans FRAMES DIR: a plan of every frame this benchmark draws (each scene after
/// FRAMES steps, then Synthetic200) as DIR/<name>.plan, and their names, one a line, in
/// DIR/index.txt.
int writePlans(int frames, const std::string& dir) {
  std::vector<std::string> names;
  {
    bench::SceneWorld w;
    names = bench::allScenes(w.content());
  }
  names.push_back("Synthetic200");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string index;
  for (const std::string& name : names) {
    if (writePlan(name, frames, dir + "/" + name + ".plan") != 0) continue;
    index += name + "\n";
  }
  std::ofstream out(dir + "/index.txt", std::ios::binary);
  out << index;
  return out ? 0 : 1;
}

int main(int argc, char** argv) {
  bool window = true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-window") == 0) window = false;
  engine::configureLog({.toStderr = false});
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  TTF_Init();
  for (int i = 1; i + 3 < argc; ++i)
    if (std::strcmp(argv[i], "--write-plan") == 0) return writePlan(argv[i + 1], std::atoi(argv[i + 2]), argv[i + 3]);
  for (int i = 1; i + 2 < argc; ++i)
    if (std::strcmp(argv[i], "--write-plans") == 0) return writePlans(std::atoi(argv[i + 1]), argv[i + 2]);

  // Targets: the software renderer always, the window's accelerated renderer when it opens.
  bench::RenderTargets renderTargets(kWidth, kHeight, window);
  const auto& targets = renderTargets.all;

  {
    bench::SceneWorld w;
    for (const std::string& name : bench::allScenes(w.content())) {
      if (!w.load(name, kWarmUpFrames)) continue;
      Scene s;
      s.name = name;
      w.world().drawList(s.list);
      s.plan = bench::planFrom(s.list, w.content(), kWidth, kHeight);
      scenes().push_back(std::move(s));
    }
    Scene synthetic;
    synthetic.name = "Synthetic200";
    synthetic.list = syntheticFrame(w.content());
    synthetic.plan = bench::planFrom(synthetic.list, w.content(), kWidth, kHeight);
    scenes().push_back(std::move(synthetic));
  }
  // Texture memory after one frame of each scene, on a painter of its own.
  for (Scene& s : scenes()) {
    engine::sdl::FramePainter painter(targets[0]->renderer, LD_CONTENT_DIR, "");
    painter.draw(s.list, nullptr, kWidth, kHeight);
    s.memory = painter.textureMemory();
  }

  for (const auto& t : targets)
    for (const Scene& s : scenes()) {
      benchmark::RegisterBenchmark(("Render/" + t->name + "/" + s.name).c_str(), drawScene, t.get(), &s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()  // the GL driver works on threads of its own
          ->MinTime(1.0);
    }
  benchmark::Initialize(&argc, argv);
  bench::KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Per scene: painter, both floors, the ratio to the faster floor, texture memory.
  for (const auto& t : targets) {
    std::printf("\n%s renderer, %dx%d, microseconds per frame\n\n", t->name.c_str(), kWidth, kHeight);
      std::printf("| scene | items | painter | bare geometry | bare copy-ex | painter / floor | textures (bare) | texture MB |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- |\n");
    double worstScene = 0, synthetic = 0;
    std::string worstName;
    for (const Scene& s : scenes()) {
      auto it = reporter.kept.find("Render/" + t->name + "/" + s.name);
      if (it == reporter.kept.end()) continue;
      auto& k = it->second.counters;
      const double painter = k["painter_us"], geometry = k["geometry_us"], copyex = k["copyex_us"];
      if (painter <= 0 || geometry <= 0 || copyex <= 0) continue;
      const double ratio = painter / std::min(geometry, copyex);
      std::printf("| %s | %zu | %.1f | %.1f | %.1f | %.2f | %zu (%zu) | %.1f |\n", s.name.c_str(), s.list.items.size(),
                  painter, geometry, copyex, ratio, s.memory.textures, s.plan.textures.size(),
                  s.memory.bytes / 1048576.0);
      if (s.name == "Synthetic200") {
        synthetic = ratio;
      } else if (ratio > worstScene) {
        worstScene = ratio;
        worstName = s.name;
      }
    }
    const std::string cmd = "build-release/bin/bench_scene_render --benchmark_filter=" + t->name + "/";
    if (worstScene > 0)
      bench::row("render frame / bare SDL, " + t->name + ", worst scene (" + worstName + ")", "<= 1.2",
                 bench::fixed(worstScene, 2), cmd);
    if (synthetic > 0)
      bench::row("render frame / bare SDL, " + t->name + ", 200 synthetic sprites", "<= 1.2",
                 bench::fixed(synthetic, 2), cmd + "Synthetic200");
  }
  std::size_t most = 0;
  std::string mostName;
  for (const Scene& s : scenes())
    if (s.name != "Synthetic200" && s.memory.bytes > most) {
      most = s.memory.bytes;
      mostName = s.name;
    }
  bench::row("texture memory, largest scene (" + mostName + ")", "-", bench::fixed(most / 1048576.0, 1) + " MB",
             "build-release/bin/bench_scene_render --benchmark_filter=NONE");

  benchmark::Shutdown();
  scenes().clear();
  renderTargets.close();
  TTF_Quit();
  IMG_Quit();
  return 0;
}
