/*
 * Copies one entry of a sprite list onto a drawing each frame, so a new `state` shows at the next
 * onFrame.
 */
#include "shared/picture_switch.h"

namespace game {

void ChangeSprite::describe(engine::Describe<ChangeSprite>& d) {
  d.field("sprites", &ChangeSprite::sprites);
  d.field("state", &ChangeSprite::state);
  d.state("spriteRender", &ChangeSprite::drawing);
}

void ChangeSprite::onFirstFrame() { drawing = self().get<SpriteDrawing>("spriteRender"); }

void ChangeSprite::onFrame() {
  // An empty list rejects every state here.
  if (state < 0 || state >= static_cast<int>(sprites.size())) return;
  drawing->sprite = sprites[static_cast<std::size_t>(state)];
}

}  // namespace game
