// One frame of a 500-object scene where every object carries a behaviour with per-frame work,
// and the load of that scene.
#include <benchmark/benchmark.h>

#include <sstream>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace {

// Generates a scene as JSON text, loads it into a new world for each benchmark run, and times
// three things: a step, a step plus its draw list, and the load itself. Spinner supplies the
// per-object work by moving along x and looking at a partner. The scene names it as a component
// type, so it is registered before a world is built.
class Spinner : public engine::Behaviour {
  LD_BEHAVIOUR(Spinner)
 public:
  float speed = 1;
  engine::Ref<engine::Object> partner;
  int frames = 0;
  void onFrame() override {
    ++frames;
    engine::Vec3 p = self().position();
    p.x += speed * world().deltaTime();
    if (p.x > 8) p.x = -8;
    self().setPosition(p);
    // The generated scene nests no objects, so there this costs the lookup and count while speed
    // keeps its sign.
    if (partner && partner->childCount() > 3) speed = -speed;
  }
};
void Spinner::describe(engine::Describe<Spinner>& d) {
  d.field("speed", &Spinner::speed);
  d.field("partner", &Spinner::partner);
  d.state("frames", &Spinner::frames);
}

const engine::Registry& registry() {
  static engine::Registry r = [] {
    engine::Registry reg;
    reg.add<Spinner>();
    return reg;
  }();
  return r;
}

// Partners form a ring: with n = 500, O499 points back to O0. The camera comes first, so each
// later object can start with a comma.
std::string sceneText(int n) {
  std::ostringstream s;
  s << R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]})";
  // Integer division picks the row: i = 26 is column 1, row 1, at (-7.34, -4.5).
  for (int i = 0; i < n; ++i) {
    // A 25 x 20 grid over the view: a busy scene, pieces apart until they move into each other.
    s << R"(, {"name": "O)" << i << R"(", "position": [)" << -8 + (i % 25) * 0.66 << ", " << -5 + (i / 25) * 0.5
      << R"(, 0], "components": [{"type": "Sprite", "image": "art/common/star.svg", "order": )" << i % 7
      << R"(}, {"type": "Collider", "size": [0.3, 0.3]}, {"type": "Spinner", "speed": )" << 0.5 + (i % 5)
      << R"(, "partner": "O)" << (i + 1) % n << R"("}]})";
  }
  s << "]}";
  return s.str();
}

// Members initialise in declaration order, so content must stay above the world that takes it.
struct Fixture {
  engine::Content content{LD_CONTENT_DIR};
  engine::World world{registry(), content, {}};
};

void BM_Frame500(benchmark::State& state) {
  engine::configureLog({.toStderr = false});
  Fixture f;
  f.world.loadSceneText("Bench", sceneText(500));
  // These steps run before timing starts, keeping the first ones after the load out of the figure.
  for (int i = 0; i < 5; ++i) f.world.step();
  for (auto _ : state) f.world.step();
  // The 500 spinners plus the camera.
  state.counters["objects"] = 501;
}
BENCHMARK(BM_Frame500)->Unit(benchmark::kMicrosecond);

void BM_Frame500WithDrawList(benchmark::State& state) {
  engine::configureLog({.toStderr = false});
  Fixture f;
  f.world.loadSceneText("Bench", sceneText(500));
  // Declared outside the loop so that every iteration fills the same list object.
  engine::DrawList list;
  for (auto _ : state) {
    f.world.step();
    f.world.drawList(list);
    benchmark::DoNotOptimize(list.items.size());
  }
}
BENCHMARK(BM_Frame500WithDrawList)->Unit(benchmark::kMicrosecond);

void BM_Load500(benchmark::State& state) {
  engine::configureLog({.toStderr = false});
  Fixture f;
  // Built once, outside the timed loop, so the figure excludes generating the text.
  std::string text = sceneText(500);
  for (auto _ : state) f.world.loadSceneText("Bench", text);
}
BENCHMARK(BM_Load500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
