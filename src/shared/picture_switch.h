#pragma once
// The picture switch every activity drives: a number picks what an object shows, every frame.
#include <vector>

#include "engine/world.h"

namespace game {

using engine::Animator;
using engine::Behaviour;
using engine::Ref;
using engine::Sprite;
using engine::SpriteDrawing;

/// Shows picture number `state` of `sprites` every frame; a number outside the list leaves
/// the picture as it is.
class ChangeSprite : public Behaviour {
  LD_BEHAVIOUR(ChangeSprite)
 public:
  std::vector<Sprite> sprites;
  int state = 0;
  Ref<SpriteDrawing> drawing;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace game
