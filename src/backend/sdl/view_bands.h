#pragma once
// The bands beside the view, where the output is not of the view's shape. They show no
// world: drawing is cut at the view's edges (viewClip), except for a sprite that spans the
// whole view (a backdrop, a dimming veil), which is drawn whole and continued to the output's
// edges by its edge pixels, never stretched (continueIntoBands).
#include <SDL2/SDL.h>

#include "backend/sdl/view_transform.h"
#include "engine/draw_list.h"

namespace engine::sdl {

/// Whether `sprite`, unturned, covers the whole view (to half a pixel).
bool spansView(const SpriteItem& sprite, const ViewTransform& view);

/// The view's rectangle in whole output pixels.
SDL_Rect viewClip(const ScreenRect& view);

/// Draws the bands' part of a sprite spanning the view: the texels next to its edges repeated
/// out to the output's edges. `quad` is the sprite as drawn (unturned, perhaps mirrored) with
/// `texture` of textureWidth x textureHeight pixels.
void continueIntoBands(SDL_Renderer* renderer, SDL_Texture* texture, int textureWidth, int textureHeight,
                       const SDL_Vertex (&quad)[4], const ViewTransform& view);

}  // namespace engine::sdl
