#pragma once
// How every texture the painter draws is set up and let go: alpha-blended and filtered
// linearly (pictures are drawn scaled and turned), destroyed once.
#include <SDL2/SDL.h>

namespace engine::sdl {

/// Blends with alpha and filters linearly.
inline void blendSmoothly(SDL_Texture* texture) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

/// A texture of `surface`'s pixels, set up by blendSmoothly; null when SDL cannot make it.
inline SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) blendSmoothly(texture);
  return texture;
}

/// Destroys `texture` (if any) and forgets it.
inline void destroyTexture(SDL_Texture*& texture) {
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
}

}  // namespace engine::sdl
