/*
 * Copies the caller's RGBA pixels row by row into a temporary SDL surface, forces them opaque and
 * has SDL_image save that surface as a PNG.
 */
#include "backend/sdl/screenshot_png.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstddef>

#include "engine/log.h"

namespace engine::sdl {

bool writeOpaquePng(const std::uint8_t* rgba, int width, int height, int pitch,
                    const std::string& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    logEngine("cannot write " + path + ": " + SDL_GetError());
    return false;
  }
  for (int y = 0; y < height; ++y) {
    // Each buffer is stepped by its own pitch, since either may pad its rows beyond width * 4
    // bytes. The offset is computed in ptrdiff_t rather than int.
    const std::uint8_t* from = rgba + static_cast<std::ptrdiff_t>(y) * pitch;
    auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    std::copy(from, from + width * 4, to);
    // The screen is opaque: a read-back alpha (often undefined) must not make holes.
    for (int x = 0; x < width; ++x) to[x * 4 + 3] = 255;
  }
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) logEngine("cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine::sdl
