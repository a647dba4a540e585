/*
 * Tells SVG files from other pictures by their ending, rasterises an SVG in one go through
 * SvgBands, and leaves bitmaps to IMG_Load.
 */
#include "backend/sdl/svg_raster.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>

#include "backend/sdl/svg_bands.h"

namespace engine::sdl {

bool isSvgPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ending = path.substr(path.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ending == ".svg";
}

SDL_Surface* rasteriseSvgFile(const std::string& file, int edge) {
  SvgBands bands(file, edge);
  // A budget of 0 makes every band. After a failed load this does nothing and take() returns null.
  bands.advance(0);
  return bands.take();
}

SDL_Surface* loadBitmapFile(const std::string& file) { return IMG_Load(file.c_str()); }

}  // namespace engine::sdl
