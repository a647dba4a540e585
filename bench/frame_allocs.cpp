// Heap allocations per frame in steady state, per scene. The global operator new of this
// program counts while counting is on. Each scene is warmed up for two seconds of game time,
// then counted over 600 frames of the world's step (the test-ad provider's advance runs
// between them, uncounted: it is the desktop's stand-in, not the world's), 600 frames of building the draw list, and 30 frames of the painter drawing
// that list on the software renderer. The target is none in all three.
//
//   bench_frame_allocs                 the table and the summary rows
//   bench_frame_allocs --where SCENE   also the call stacks of the first allocations of each
//                                      part in that scene (for finding their cause)
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "backend/sdl/frame_painter.h"
#include "scene_world.h"
#include "summary.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gCount{0}, gBytes{0};
// Call stacks of the first allocations while tracing (written with write(2), no heap).
std::atomic<int> gTraceLeft{0};

void noteAllocation(std::size_t size) {
  if (!gCounting.load(std::memory_order_relaxed)) return;
  gCount.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(size, std::memory_order_relaxed);
  if (gTraceLeft.load(std::memory_order_relaxed) > 0 && gTraceLeft.fetch_sub(1) > 0) {
    void* frames[24];
    const int n = backtrace(frames, 24);
    const char line[] = "--- allocation\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames + 1, n - 1, 2);
  }
}

void* allocate(std::size_t size) {
  noteAllocation(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
  noteAllocation(size);
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  noteAllocation(size);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  noteAllocation(size);
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

struct Count {
  double perFrame = 0, bytesPerFrame = 0;
};

template <class F>
Count counted(int frames, bool trace, F&& body) {
  gCount = 0;
  gBytes = 0;
  gTraceLeft = trace ? 6 : 0;
  gCounting = true;
  for (int i = 0; i < frames; ++i) body();
  gCounting = false;
  gTraceLeft = 0;
  return {double(gCount) / frames, double(gBytes) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  std::string where;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--where") == 0) where = argv[i + 1];
  {
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now, not inside a counted allocation
  }
  engine::configureLog({.toStderr = false});
  constexpr int kWidth = 1280, kHeight = 768;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);

  std::printf("| scene | step: allocations / frame | bytes / frame | draw list: allocations / frame | bytes / frame | painter: allocations / frame | bytes / frame |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
  double worstStep = 0, worstList = 0, worstPaint = 0;
  std::string worstStepScene, worstListScene, worstPaintScene;
  bench::SceneWorld w;
  for (const std::string& scene : bench::allScenes(w.content())) {
    // A scene that moves on within two seconds gets a shorter warm-up.
    if (!w.load(scene, 120)) continue;
    if (w.leftScene() && !w.load(scene, 0)) continue;
    const bool trace = scene == where;
    if (trace) std::fprintf(stderr, "=== %s: step\n", scene.c_str());
    // A scene that moves on by itself is counted up to its switch: the frame that loads the
    // next scene is not steady state and is left out.
    int frames = 0;
    Count step;
    gTraceLeft = trace ? 6 : 0;
    for (int i = 0; i < 600 && !w.leftScene(); ++i) {
      if (!w.advanceAds()) continue;  // the test-ad provider is not the world's
      gCount = 0;
      gBytes = 0;
      gCounting = true;
      w.world().step();
      gCounting = false;
      if (w.leftScene()) break;
      ++frames;
      step.perFrame += double(gCount);
      step.bytesPerFrame += double(gBytes);
    }
    gTraceLeft = 0;
    if (frames > 0) {
      step.perFrame /= frames;
      step.bytesPerFrame /= frames;
    }
    if (!w.load(scene, 120) || w.leftScene()) w.load(scene, 0);
    engine::DrawList list;
    w.world().drawList(list);
    if (trace) std::fprintf(stderr, "=== %s: draw list\n", scene.c_str());
    Count drawing = counted(600, trace, [&] { w.world().drawList(list); });
    engine::sdl::FramePainter painter(renderer, LD_CONTENT_DIR, "");
    const engine::sdl::ImageLookup lookup = [&](std::uint64_t id) { return w.world().runtimeImage(id); };
    painter.draw(list, lookup, kWidth, kHeight);
    if (trace) std::fprintf(stderr, "=== %s: painter\n", scene.c_str());
    Count paint = counted(30, trace, [&] { painter.draw(list, lookup, kWidth, kHeight); });
    std::printf("| %s%s | %.2f | %.0f | %.2f | %.0f | %.2f | %.0f |\n", scene.c_str(),
                frames < 600 ? (" (" + std::to_string(frames) + " frames, then it moves on)").c_str() : "", step.perFrame, step.bytesPerFrame, drawing.perFrame,
                drawing.bytesPerFrame, paint.perFrame, paint.bytesPerFrame);
    std::fflush(stdout);
    auto worst = [&](double v, double& w, std::string& s) {
      if (v > w || s.empty()) {
        w = v;
        s = scene;
      }
    };
    worst(step.perFrame, worstStep, worstStepScene);
    worst(drawing.perFrame, worstList, worstListScene);
    worst(paint.perFrame, worstPaint, worstPaintScene);
  }
  const std::string cmd = "build-release/bin/bench_frame_allocs";
  bench::row("allocations per frame, world step, worst scene (" + worstStepScene + ")", "0",
             bench::fixed(worstStep, 2), cmd);
  bench::row("allocations per frame, draw list, worst scene (" + worstListScene + ")", "0",
             bench::fixed(worstList, 2), cmd);
  bench::row("allocations per frame, painter, worst scene (" + worstPaintScene + ")", "0",
             bench::fixed(worstPaint, 2), cmd);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return 0;
}
