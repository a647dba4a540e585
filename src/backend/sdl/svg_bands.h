#pragma once
// One of our SVG files rasterised a band of rows at a time, so that a large picture can be
// made over several frames where there is no thread to make it on (a web page). Every raster
// is made in the same bands of kSvgBandRows rows, whether all at once or spread out, so both
// give the same pixels. The parser and rasteriser are nanosvg built as SDL_image builds it
// (third_party/nanosvg), with the size rule of IMG_LoadSizedSVG_RW: the picture fitted into
// edge x edge pixels, rounded up to whole pixels.
#include <SDL2/SDL.h>

#include <cstddef>
#include <string>

struct NSVGimage;
struct NSVGrasterizer;

namespace engine::sdl {

#ifdef __EMSCRIPTEN__
inline constexpr int kSvgBandRows = 32;  // a page makes a band in a frame, beside the frame's own work
#else
inline constexpr int kSvgBandRows = 128;
#endif

class SvgBands {
 public:
  /// Reads and parses `file` (a full path) for a raster fitting `edge` x `edge` pixels (its
  /// natural size when `edge` is 0). On failure ok() is false and SDL's error says why.
  SvgBands(const std::string& file, int edge);
  ~SvgBands();
  SvgBands(const SvgBands&) = delete;
  SvgBands& operator=(const SvgBands&) = delete;

  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_ ? surface_->w : 0; }
  int height() const { return surface_ ? surface_->h : 0; }
  bool done() const { return ok() && next_ >= surface_->h; }
  /// Rows made so far.
  int rowsMade() const { return next_; }
  /// Rasterises the next bands: at least one, then more while fewer than `pixels` pixels were
  /// made in this call (0: every band left). True when the raster is finished.
  bool advance(std::size_t pixels);
  /// The finished raster (RGBA32; the caller frees it), or null when not finished.
  SDL_Surface* take();

 private:
  NSVGimage* image_ = nullptr;
  NSVGrasterizer* rasterizer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  float scale_ = 1;
  int next_ = 0;  ///< the first row not made yet
};

}  // namespace engine::sdl
