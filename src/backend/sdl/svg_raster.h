#pragma once
// Rasterising one of our SVG files to pixels, and decoding a bitmap. Shared by the frame painter (on the frame thread)
// and the rasters prepared ahead (on worker threads), so both make the same pixels.
#include <SDL2/SDL.h>

#include <string>

namespace engine::sdl {

/// Whether `path` names an SVG file (its ending ".svg", in any case): rasterised, where any
/// other picture is decoded as a bitmap.
bool isSvgPath(const std::string& path);

/// The SVG file `file` (a full path) rasterised to fit `edge` x `edge` pixels (its natural
/// size when `edge` is 0), or null when it cannot be read (SDL_image's error is then set).
/// Safe on any thread; the caller frees the surface.
SDL_Surface* rasteriseSvgFile(const std::string& file, int edge);

/// The bitmap file `file` (PNG, JPEG; a full path) decoded as it is, or null when it cannot be
/// read (SDL_image's error is then set). Safe on any thread; the caller frees the surface.
SDL_Surface* loadBitmapFile(const std::string& file);

}  // namespace engine::sdl
