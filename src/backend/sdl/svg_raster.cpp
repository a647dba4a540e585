#include "backend/sdl/svg_raster.h"

#include <SDL2/SDL_image.h>

namespace engine::sdl {

SDL_Surface* rasteriseSvgFile(const std::string& file, int edge) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  // Loaded explicitly as SVG: IMG_Load's type sniffing misses SVG files whose <svg tag is
  // not near the start.
#if SDL_IMAGE_VERSION_ATLEAST(2, 6, 0)
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, edge, edge);
#else
  (void)edge;
  SDL_Surface* surface = IMG_LoadTyped_RW(rw, 0, "SVG");
#endif
  SDL_RWclose(rw);
  return surface;
}

SDL_Surface* loadBitmapFile(const std::string& file) { return IMG_Load(file.c_str()); }

}  // namespace engine::sdl
