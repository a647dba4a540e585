/*
 * Brings up SDL video, a window, a renderer and a painter, each needing the one before, and takes
 * them down in reverse. Each frame, SDL events go through the input translator, the draw list goes
 * to the painter at the current output size, and presenting shows the result, sleeping where vsync
 * does not set the pace. Sizes are asked of SDL at each use, so a resize needs no bookkeeping.
 * While the window is closed, the frame calls do nothing or return an empty or false result.
 */
#include "backend/sdl/window.h"

#include <algorithm>

#include "backend/sdl/screenshot_png.h"
#include "engine/log.h"

namespace engine::sdl {

Window::~Window() { close(); }

bool Window::open(const WindowOptions& options, std::string* error) {
  close();
  // The message is built before close(), whose SDL calls could replace the error text. Always
  // returns false, so a failing step can return it directly.
  auto fail = [&](const std::string& what) {
    const std::string message = what + ": " + SDL_GetError();
    if (error) *error = message;
    close();
    return false;
  };
  // One pointer: we read touch and mouse ourselves, SDL's synthetic copies only double them.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Android's back button arrives as SDL_SCANCODE_AC_BACK instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
  // Set only after success, so close() gives back just the subsystem start made here.
  sdlStarted_ = true;

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!window_) return fail("cannot open a window");

  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return fail("cannot make a renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // Read from the renderer made, not from the flags asked for, since the later attempts ask for no
  // vsync; present() chooses its pacing by this.
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  hidden_ = options.hidden;
  const char* video = SDL_GetCurrentVideoDriver();
  logEngineNote(std::string("window on ") + (video ? video : "?") + ", renderer " + (info.name ? info.name : "?") +
            (vsync_ ? " with vsync" : " without vsync"));

  painter_ = std::make_unique<FramePainter>(renderer_, options.contentDir, options.fontPath);
  // Zero makes the first present() begin a new schedule.
  nextFrameAt_ = 0;
  return true;
}

void Window::close() {
  painter_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  sdlStarted_ = false;
  input_ = InputTranslator{};
}

int Window::width() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

float Window::pixelsPerPoint() const {
  int ww = 0, wh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  // A 1280-unit window with 2560 output pixels gives 2; a closed or zero-width window gives 1, so
  // callers can divide by it.
  return ww > 0 && width() > 0 ? float(width()) / float(ww) : 1.0f;
}

std::vector<InputEvent> Window::pollEvents() {
  std::vector<InputEvent> events;
  if (!window_) return events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_RENDER_DEVICE_RESET && painter_) painter_->dropTextures();
    // Sizes are read per event: a resize earlier in the same batch changes the scale.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    input_.setSizes(ww, wh, width(), height());
    input_.translate(event, events);
  }
  return events;
}

void Window::draw(const DrawList& list, const ImageLookup& images) {
  if (painter_) painter_->draw(list, images, width(), height());
}

bool Window::displayNamed() {
  // A variable that is set but empty counts as not set.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* value = SDL_getenv(name); value && *value) return true;
  return false;
}

bool Window::onDisplay() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  const bool offScreen = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  return !offScreen || (chosen && *chosen);
}

bool Window::saveScreenshot(const std::string& pngPath) {
  if (!renderer_) {
    logEngine("cannot write " + pngPath + ": no window");
    return false;
  }
  const int w = width(), h = height();
  // Four bytes a pixel, widened before multiplying so the product is not computed in int. A zero
  // size gives an empty buffer, and the test below then stops before reading into it.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  if (w <= 0 || h <= 0 || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
    logEngine("cannot write " + pngPath + ": cannot read the frame: " + SDL_GetError());
    return false;
  }
  return writeOpaquePng(pixels.data(), w, h, w * 4, pngPath);
}

void Window::waitForGpu() {
  if (!renderer_) return;
  Uint32 pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

void Window::present() {
  if (!renderer_) return;
  SDL_RenderPresent(renderer_);
#ifdef __EMSCRIPTEN__
  return;  // a page may not wait: its next animation frame comes when the browser is ready
#endif
  if (vsync_ && !hidden_ && !minimised()) return;
  const std::uint64_t frequency = SDL_GetPerformanceFrequency();
  // Ticks in a sixtieth of a second: 16,666,666 for a counter of 1,000,000,000 per second.
  const std::uint64_t frame = frequency / 60;
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (nextFrameAt_ == 0 || now > nextFrameAt_ + frame) {
    nextFrameAt_ = now + frame;  // first frame, or too far behind to catch up
    return;
  }
  if (now < nextFrameAt_) {
    // Rounded down to whole milliseconds: 9.5 ms left sleeps for 9.
    const std::uint64_t waitMs = (nextFrameAt_ - now) * 1000 / frequency;
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
  }
  // Counted from the deadline, not from now, so rounding and small delays do not add up from frame
  // to frame.
  nextFrameAt_ += frame;
}

}  // namespace engine::sdl
