// The bare-SDL floor in a browser: a plain SDL program (SDL's renderer over WebGL, no engine
// code) that draws one frame of a bare plan written by `bench_scene_render --write-plan(s)`,
// with the same textures and the same SDL calls as the desktop floor (bench/bare_frame.h).
// It is the yardstick of the browser build's budgets:
//
//   load to first frame   ?plan=NAME           draws plans/NAME.plan on the first animation
//                         [&canvas=WxH]        frame and reports the time since navigation;
//                                              with canvas, into a canvas of W x H pixels
//                                              (the plan scaled to fill it)
//   frame cost            ?cost=1[&plans=A,B]  draws every plan of plans/index.txt (or the
//                         [&samples=N]         ones named) again and again in timed batches,
//                                              each to its end on the GPU, and reports the
//                                              median per plan of both bare programs
//
// Reports go to the console as one line each, "bare: first-frame {json}" and
// "bare: cost {json}", and to `globalThis.bareReport`, for the browser tests and benchmarks.
// Files: plans/ and the content files the plans name are preloaded under /plans and
// /content; the font under /font (a plan's font path is replaced by the one found there).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../bare_frame.h"

namespace {

// One line on the console and the same report kept for the page's driver.
EM_JS(void, publish_report, (const char* kind, const char* json), {
  const k = UTF8ToString(kind);
  const report = JSON.parse(UTF8ToString(json));
  globalThis.bareReport = globalThis.bareReport || {};
  globalThis.bareReport[k] = report;
  console.log("bare: " + k + " " + JSON.stringify(report));
});

EM_JS(void, publish_failure, (const char* text), {
  globalThis.bareReport = globalThis.bareReport || {};
  globalThis.bareReport.failure = UTF8ToString(text);
  console.error("bare: " + UTF8ToString(text));
});

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

/// The font preloaded under /font: the first file there.
std::string preloadedFont() {
  std::string found;
  if (DIR* d = opendir("/font")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') {
        found = std::string("/font/") + e->d_name;
        break;
      }
    closedir(d);
  }
  return found;
}

bool loadPlan(const std::string& name, bare::Plan& plan) {
  if (!bare::load(plan, "/plans/" + name + ".plan")) return false;
  plan.fontPath = preloadedFont();
  return true;
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, by))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

struct Options {
  std::string plan = "Start-1";
  bool cost = false;
  std::vector<std::string> costPlans;  ///< empty: plans/index.txt
  int samples = 60;
  int canvasWidth = 0, canvasHeight = 0;  ///< 0: the plan's own size
};

struct Page {
  Options options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::string rendererName;
  // The first-frame plan, or the cost run's current plan.
  bare::Plan plan;
  std::unique_ptr<bare::Frame> frame;
  double prepareMs = 0;
  // Cost run.
  std::size_t planIndex = 0;
  std::vector<double> geometry, copyex;  ///< ms per draw, one entry a batch
  int batch = 1;
  std::size_t turn = 0;
  std::string costJson;
  bool done = false;
};

Page page;

double now() { return emscripten_get_now(); }

void finish(const std::string& failure) {
  if (!failure.empty()) publish_failure(failure.c_str());
  page.done = true;
  emscripten_cancel_main_loop();
}

/// Makes the frame for `plan` on the page's renderer; the window takes the plan's size.
bool prepare(const bare::Plan& plan, std::string* error) {
  const int w = page.options.canvasWidth > 0 ? page.options.canvasWidth : plan.width;
  const int h = page.options.canvasHeight > 0 ? page.options.canvasHeight : plan.height;
  SDL_SetWindowSize(page.window, w, h);
  SDL_RenderSetScale(page.renderer, float(w) / float(plan.width), float(h) / float(plan.height));
  SDL_RenderSetViewport(page.renderer, nullptr);
  page.frame = std::make_unique<bare::Frame>();
  const double t0 = now();
  const bool ok = page.frame->prepare(page.renderer, plan, "/content", error);
  page.prepareMs = now() - t0;
  return ok;
}

/// Waits until the GPU has finished everything drawn so far: reading a pixel back is a
/// round trip to the browser's GPU process (a WebGL finish() need not wait).
void waitForGpu() {
  Uint32 pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(page.renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

/// Milliseconds per draw of `count` draws in a row, from the first call to the GPU's end of
/// the last. The browser's clock ticks in 0.1 ms steps outside cross-origin isolation, so
/// draws are timed in batches long enough for it (see calibrate()).
template <typename Draw>
double perDraw(Draw draw, int count) {
  const double t0 = now();
  for (int i = 0; i < count; ++i) draw();
  waitForGpu();
  return (now() - t0) / count;
}

void firstFrameTick() {
  std::string error;
  if (!prepare(page.plan, &error)) return finish(error);
  page.frame->drawGeometry();
  SDL_RenderPresent(page.renderer);
  const double at = now();
  // After the clock: how much of the picture is not the clear colour (the drawing buffer
  // still holds the frame until this callback returns).
  SDL_RenderSetScale(page.renderer, 1, 1);
  SDL_RenderSetViewport(page.renderer, nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(page.renderer, &w, &h);
  std::vector<Uint32> pixels(std::size_t(w) * h);
  long painted = -1;
  if (SDL_RenderReadPixels(page.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) == 0) {
    const SDL_Color bg = page.plan.background;
    painted = 0;
    for (Uint32 p : pixels) {
      const Uint8* c = reinterpret_cast<const Uint8*>(&p);
      painted += c[0] != bg.r || c[1] != bg.g || c[2] != bg.b;
    }
  }
  std::ostringstream json;
  json.precision(6);
  json << "{\"plan\":" << jsonText(page.options.plan) << ",\"items\":" << page.frame->items()
       << ",\"textures\":" << page.plan.textures.size() << ",\"prepareMs\":" << page.prepareMs
       << ",\"firstFrameMs\":" << at << ",\"width\":" << w << ",\"height\":" << h
       << ",\"paintedPixels\":" << painted << ",\"renderer\":" << jsonText(page.rendererName) << "}";
  publish_report("first-frame", json.str().c_str());
  finish("");
}

/// The batch size for the current plan: the smallest power of two, at least 4, whose batch
/// takes at least 20 ms (at most 256 draws), so the clock's steps and the read-back that ends
/// each batch weigh little.
int calibrate() {
  int count = 4;
  while (count < 256 && perDraw([] { page.frame->drawGeometry(); }, count) * count < 20) count *= 2;
  return count;
}

/// Milliseconds of one read-back on its own (nothing drawn since the last): what each batch
/// pays on top of its draws.
double syncCost() {
  waitForGpu();
  std::vector<double> t;
  for (int i = 0; i < 9; ++i) {
    const double t0 = now();
    waitForGpu();
    t.push_back(now() - t0);
  }
  return median(t);
}

void costTick() {
  const std::vector<std::string>& names = page.options.costPlans;
  if (page.planIndex >= names.size()) {
    std::ostringstream json;
    json << "{\"renderer\":" << jsonText(page.rendererName) << ",\"readBackUs\":" << syncCost() * 1000
         << ",\"plans\":[" << page.costJson << "]}";
    publish_report("cost", json.str().c_str());
    return finish("");
  }
  const std::string& name = names[page.planIndex];
  if (!page.frame) {
    std::string error;
    if (!loadPlan(name, page.plan)) return finish("cannot read plans/" + name + ".plan");
    if (!prepare(page.plan, &error)) return finish(name + ": " + error);
    // The first draws of each kind make the driver's own state; they are not timed.
    perDraw([] { page.frame->drawGeometry(); }, 1);
    perDraw([] { page.frame->drawCopyEx(); }, 1);
    page.batch = calibrate();
    page.geometry.clear();
    page.copyex.clear();
    return;
  }
  // Up to ~50 ms of batches per animation frame; the order of the two programs turns each
  // time, as on the desktop, so a driver finishing late charges both alike.
  const double tickStart = now();
  while (int(page.geometry.size()) < page.options.samples && now() - tickStart < 50) {
    for (int k = 0; k < 2; ++k) {
      if ((page.turn + k) % 2 == 0)
        page.geometry.push_back(perDraw([] { page.frame->drawGeometry(); }, page.batch));
      else
        page.copyex.push_back(perDraw([] { page.frame->drawCopyEx(); }, page.batch));
    }
    ++page.turn;
  }
  SDL_RenderPresent(page.renderer);
  if (int(page.geometry.size()) < page.options.samples) return;
  const double g = median(page.geometry), c = median(page.copyex);
  std::ostringstream json;
  json.precision(6);
  json << (page.costJson.empty() ? "" : ",") << "{\"name\":" << jsonText(name) << ",\"items\":" << page.frame->items()
       << ",\"textures\":" << page.plan.textures.size() << ",\"geometryUs\":" << g * 1000 << ",\"copyexUs\":" << c * 1000
       << ",\"floorUs\":" << std::min(g, c) * 1000 << ",\"batch\":" << page.batch
       << ",\"samples\":" << page.geometry.size() << "}";
  page.costJson += json.str();
  page.frame.reset();
  ++page.planIndex;
}

void tick() {
  if (page.done) return;
  if (page.options.cost)
    costTick();
  else
    firstFrameTick();
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "plan") o.plan = value;
    else if (key == "cost") o.cost = value == "1";
    else if (key == "plans") o.costPlans = split(value, ',');
    else if (key == "samples") o.samples = std::max(1, std::atoi(value.c_str()));
    else if (key == "canvas") std::sscanf(value.c_str(), "%dx%d", &o.canvasWidth, &o.canvasHeight);
  }
  return o;
}

}  // namespace

// Arguments come from the page's query string as key value pairs (see bare_page.html).
int main(int argc, char** argv) {
  page.options = parse(argc, argv);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    publish_failure(SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  TTF_Init();
  if (page.options.cost) {
    if (page.options.costPlans.empty()) {
      std::ifstream index("/plans/index.txt");
      std::string line;
      while (std::getline(index, line))
        if (!line.empty()) page.options.costPlans.push_back(line);
    }
    page.plan.width = 1280;
    page.plan.height = 768;
  } else if (!loadPlan(page.options.plan, page.plan)) {
    publish_failure(("cannot read plans/" + page.options.plan + ".plan").c_str());
    return 1;
  }
  page.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, page.plan.width,
                                 page.plan.height, SDL_WINDOW_SHOWN);
  page.renderer = page.window ? SDL_CreateRenderer(page.window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!page.renderer) {
    publish_failure(("no renderer: " + std::string(SDL_GetError())).c_str());
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(page.renderer, &info);
  page.rendererName = info.name ? info.name : "?";
  // The browser's animation frame drives the ticks: no loop of our own, nothing blocks.
  emscripten_set_main_loop(tick, 0, 0);
  return 0;
}
