#pragma once
// The game's one window (engine/screen.h): an SDL window with an accelerated renderer (vsync
// when the driver has it), the shared frame painter, and input translation.
//
// Use it on the main thread only (SDL's video and event functions must run there).
// A frame: pollEvents() -> draw() -> optionally saveScreenshot() -> present().
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/sdl/frame_painter.h"
#include "backend/sdl/input_translator.h"
#include "engine/input_events.h"
#include "engine/screen.h"

namespace engine::sdl {

struct WindowOptions {
  int width = 1280;   ///< window units (pixels unless the screen is high-DPI)
  int height = 768;
  bool fullscreen = false;  ///< desktop-sized fullscreen
  bool hidden = false;
  std::string title = "Laundry Day";
  std::string contentDir;
  std::string fontPath;  ///< empty: defaultFontPath()
};

class Window : public Screen {
 public:
  Window() = default;
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Starts SDL video and events and opens the window. False with `error` set when that
  /// fails (no display, no renderer); the window is then closed.
  bool open(const WindowOptions& options, std::string* error);
  void close();
  bool isOpen() const { return renderer_ != nullptr; }
  /// False when SDL fell back on its off-screen driver because there is no display (nobody
  /// would see the window). A driver named in SDL_VIDEODRIVER counts as chosen: true.
  bool onDisplay() const;
  /// Whether a display is named before anything starts: DISPLAY or WAYLAND_DISPLAY is set, or
  /// a driver is chosen with SDL_VIDEODRIVER (a console without a display server needs
  /// SDL_VIDEODRIVER=kmsdrm).
  static bool displayNamed();

  /// Everything that happened since the last call, in order.
  std::vector<InputEvent> pollEvents() override;
  /// True between minimise and restore (the app pauses audio then).
  bool minimised() const override { return input_.minimised(); }
  /// The drawable size in pixels.
  int width() const override;
  int height() const override;
  /// Drawable pixels per window point: 1 on a plain desktop screen, the device pixel ratio in
  /// a page (a point is a CSS pixel there, a density-independent pixel on a phone).
  float pixelsPerPoint() const override;
  bool vsync() const { return vsync_; }
  /// The renderer and its painter (null while closed), for what prepares textures ahead.
  SDL_Renderer* renderer() const { return renderer_; }
  FramePainter* painter() const { return painter_.get(); }

  /// Clears with the camera background and draws the items.
  void draw(const DrawList& list, const ImageLookup& images) override;
  /// Writes the frame just drawn (call before present()) as an opaque PNG.
  bool saveScreenshot(const std::string& pngPath) override;
  /// Every frame drawn is shown.
  bool showsFrames() const override { return true; }
  /// Waits until the GPU has drawn everything asked of it so far (reads one pixel back): for
  /// timing the drawing.
  void waitForGpu();
  /// Shows the frame; in a page the browser's animation frame paces the frames. Elsewhere,
  /// without vsync (or while nothing waits for it: minimised, hidden)
  /// holds the loop to 60 frames per second.
  void present() override;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FramePainter> painter_;
  InputTranslator input_;
  bool vsync_ = false;
  bool hidden_ = false;
  bool sdlStarted_ = false;
  std::uint64_t nextFrameAt_ = 0;  ///< performance counter
};

}  // namespace engine::sdl
