#pragma once
// The benchmarks' promotion picture: a generated 1024x1024 PNG with soft colour fields,
// outlines and speckle, about as compressible as a drawn promotion picture (a heavy case:
// drawn pictures compress better).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace bench {

/// The PNG's bytes (made through a temporary file, removed again).
inline std::string promotionPng() {
  constexpr int kSide = 1024;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < kSide; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < kSide; ++x) {
      const int qx = x / (kSide / 2), qy = y / (kSide / 2);  // four games, four colours
      const int cx = x % (kSide / 2) - kSide / 4, cy = y % (kSide / 2) - kSide / 4;
      const int r2 = cx * cx + cy * cy;
      const bool outline = std::abs(r2 - 150 * 150) < 600;
      int r = 80 + 120 * qx + (y >> 3), g = 120 + 60 * qy + (x >> 4), b = 200 - (x + y) / 16;
      if (r2 < 150 * 150) {
        r = 250 - qx * 40;
        g = 200 - qy * 60;
        b = 90;
      }
      if (outline) r = g = b = 50;
      row[x * 4 + 0] = Uint8(std::clamp(r + noise(rng), 0, 255));
      row[x * 4 + 1] = Uint8(std::clamp(g + noise(rng), 0, 255));
      row[x * 4 + 2] = Uint8(std::clamp(b + noise(rng), 0, 255));
      row[x * 4 + 3] = 255;
    }
  }
  const std::string file = (std::filesystem::temp_directory_path() / ("ld-bench-promo-" + std::to_string(getpid()) + ".png")).string();
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  return bytes;
}

}  // namespace bench
