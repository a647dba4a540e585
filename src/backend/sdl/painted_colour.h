#pragma once
// The engine's colours (0..1 floats) as SDL's bytes.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/draw_list.h"

namespace engine::sdl {

/// 0..1, clamped, rounded to 0..255.
inline Uint8 toByte(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

inline SDL_Color toSdl(Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

/// RGBA, red in the top byte.
inline std::uint32_t packRgba(Color c) {
  SDL_Color s = toSdl(c);
  return (std::uint32_t(s.r) << 24) | (std::uint32_t(s.g) << 16) | (std::uint32_t(s.b) << 8) | s.a;
}

}  // namespace engine::sdl
