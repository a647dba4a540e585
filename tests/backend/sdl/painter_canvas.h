#pragma once
// A software renderer over a surface of its own, with a frame painter on it, for the tests
// that compare what two painters drew.
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "backend/sdl/frame_painter.h"

namespace sdltest {

constexpr int kCanvasWidth = 640, kCanvasHeight = 384;

struct Canvas {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::unique_ptr<engine::sdl::FramePainter> painter =
      std::make_unique<engine::sdl::FramePainter>(renderer, LD_CONTENT_DIR, "");
  ~Canvas() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  bool samePixels(const Canvas& other) const {
    return std::memcmp(surface->pixels, other.surface->pixels, static_cast<std::size_t>(surface->pitch) * kCanvasHeight) == 0;
  }
  /// Mean difference of the colour channels from `other`'s (0-255), of the means of blocks of
  /// `block` x `block` pixels.
  double meanDifference(const Canvas& other, int block = 1) const {
    double sum = 0;
    for (int by = 0; by < kCanvasHeight / block; ++by)
      for (int bx = 0; bx < kCanvasWidth / block; ++bx)
        for (int channel = 0; channel < 3; ++channel) {
          int a = 0, b = 0;
          for (int y = by * block; y < (by + 1) * block; ++y)
            for (int x = bx * block; x < (bx + 1) * block; ++x) {
              const int at = y * surface->pitch + x * 4 + channel;
              a += static_cast<const std::uint8_t*>(surface->pixels)[at];
              b += static_cast<const std::uint8_t*>(other.surface->pixels)[at];
            }
          sum += std::abs(a - b) / double(block * block);
        }
    return sum / ((kCanvasWidth / block) * (kCanvasHeight / block) * 3);
  }
};

}  // namespace sdltest
