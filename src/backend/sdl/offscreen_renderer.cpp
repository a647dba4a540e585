/*
 * Paints frames through SDL's software renderer into a surface in ordinary memory, which savePng()
 * and pixelAt() read directly; if setup fails, painter_ stays null and draw() does nothing.
 */
#include "backend/sdl/offscreen_renderer.h"

#include <algorithm>

#include "backend/sdl/screenshot_png.h"
#include "engine/log.h"

namespace engine::sdl {

OffscreenRenderer::OffscreenRenderer(int width, int height, std::string contentDir, std::string fontPath)
    : width_(width), height_(height) {
  if (width_ < 1 || height_ < 1) {
    logEngine("offscreen renderer size " + std::to_string(width) + "x" + std::to_string(height) +
              " is empty; using at least 1x1");
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
  }
  // This format keeps the bytes in the order R, G, B, A on any machine, which pixelAt() relies on.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  // Also true when the surface failed, since renderer_ is then still null.
  if (!renderer_) {
    logEngine(std::string("cannot make an offscreen renderer: ") + SDL_GetError());
    return;
  }
  painter_ = std::make_unique<FramePainter>(renderer_, std::move(contentDir), std::move(fontPath));
}

OffscreenRenderer::~OffscreenRenderer() {
  painter_.reset();  // its textures belong to the renderer
  // The renderer draws into the surface, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::draw(const DrawList& list, const ImageLookup& images) {
  if (painter_) painter_->draw(list, images, width_, height_);
}

bool OffscreenRenderer::savePng(const std::string& path) {
  if (!surface_) {
    logEngine("cannot write " + path + ": no offscreen frame");
    return false;
  }
  return writeOpaquePng(static_cast<const std::uint8_t*>(surface_->pixels), width_, height_, surface_->pitch, path);
}

std::uint32_t OffscreenRenderer::pixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch + x * 4;
  // Widened before the shift, as a red of 128 or more would overflow an int; bytes 255, 128, 0,
  // 255 give 0xFF8000FF.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

}  // namespace engine::sdl
