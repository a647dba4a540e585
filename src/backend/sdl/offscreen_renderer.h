#pragma once
// Draws frames into memory with SDL's software renderer: headless screenshots and tests.
// Needs no display and no SDL_Init(SDL_INIT_VIDEO). Use it on one thread.
#include <cstdint>
#include <memory>
#include <string>

#include "backend/sdl/frame_painter.h"

namespace engine::sdl {

class OffscreenRenderer {
 public:
  /// Sizes below 1 pixel become 1 (with a diagnostic line). An empty `fontPath` means
  /// defaultFontPath().
  OffscreenRenderer(int width, int height, std::string contentDir, std::string fontPath = "");
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  void draw(const DrawList& list, const ImageLookup& images);
  /// Writes the last drawn frame as an opaque PNG; false (and one diagnostic line) on failure.
  bool savePng(const std::string& path);
  /// 0xRRGGBBAA of the last drawn frame at window pixel (x, y), origin upper left;
  /// 0 outside the frame.
  std::uint32_t pixelAt(int x, int y) const;

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<FramePainter> painter_;
};

}  // namespace engine::sdl
