/*
 * Parses an SVG once in the constructor, then fills a single surface from the top down, one band
 * per rasteriser call. next_ is the only progress state: advance() moves it on by whole bands, and
 * take() gives the surface away once it reaches the bottom. After that ok() is false, so further
 * advance() and take() calls do nothing.
 */
#include "backend/sdl/svg_bands.h"

#include <nanosvg.h>
#include <nanosvgrast.h>

#include <algorithm>

// nanosvg_build.cpp: nsvgRasterize for one band, the shapes outside it left out.
void ldRasterizeBand(NSVGrasterizer* r, NSVGimage* image, float tx, float ty, float scale, unsigned char* dst, int w,
                     int h, int stride);

namespace engine::sdl {

SvgBands::SvgBands(const std::string& file, int edge) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return;
  char* text = static_cast<char*>(SDL_LoadFile_RW(rw, nullptr, SDL_TRUE));  // NUL-terminated
  if (!text) return;
  image_ = nsvgParse(text, "px", 96.0f);  // SDL_image's units
  SDL_free(text);
  // Written as !(x > 0) so that a NaN size is refused too.
  if (!image_ || !(image_->width > 0) || !(image_->height > 0)) {
    SDL_SetError("Couldn't parse SVG image");
    return;
  }
  rasterizer_ = nsvgCreateRasterizer();
  if (!rasterizer_) {
    SDL_SetError("Couldn't create SVG rasterizer");
    return;
  }
  // The smaller ratio makes both sides fit: a 200 x 100 picture with edge 50 gets min(0.25, 0.5) =
  // 0.25 and a 50 x 25 surface.
  if (edge > 0) scale_ = std::min(float(edge) / image_->width, float(edge) / image_->height);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, int(SDL_ceilf(image_->width * scale_)), int(SDL_ceilf(image_->height * scale_)),
                                            32, SDL_PIXELFORMAT_RGBA32);
}

SvgBands::~SvgBands() {
  // Null after take(), when the caller owns the surface.
  if (surface_) SDL_FreeSurface(surface_);
  if (rasterizer_) nsvgDeleteRasterizer(rasterizer_);
  if (image_) nsvgDelete(image_);
}

bool SvgBands::advance(std::size_t pixels) {
  if (!ok()) return false;
  std::size_t made = 0;
  // made == 0 guarantees progress on a tiny budget. With 128-row bands 100 pixels wide, a budget
  // of 20000 makes two bands: 12800 pixels, then 25600.
  while (next_ < surface_->h && (made == 0 || pixels == 0 || made < pixels)) {
    const int rows = std::min(kSvgBandRows, surface_->h - next_);
    auto* at = static_cast<unsigned char*>(surface_->pixels) + std::ptrdiff_t(next_) * surface_->pitch;
    // The band is the picture moved up by its first row, rasterised into its rows alone.
    ldRasterizeBand(rasterizer_, image_, 0.0f, -float(next_), scale_, at, surface_->w, rows, surface_->pitch);
    next_ += rows;
    made += std::size_t(rows) * std::size_t(surface_->w);
  }
  return done();
}

SDL_Surface* SvgBands::take() {
  if (!done()) return nullptr;
  SDL_Surface* s = surface_;
  surface_ = nullptr;
  return s;
}

}  // namespace engine::sdl
