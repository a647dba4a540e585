#include "backend/sdl/svg_raster.h"

#include <SDL2/SDL_image.h>

#include "backend/sdl/svg_bands.h"

namespace engine::sdl {

SDL_Surface* rasteriseSvgFile(const std::string& file, int edge) {
  SvgBands bands(file, edge);
  bands.advance(0);
  return bands.take();
}

SDL_Surface* loadBitmapFile(const std::string& file) { return IMG_Load(file.c_str()); }

}  // namespace engine::sdl
