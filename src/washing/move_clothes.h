#pragma once
// A piece of clothing that the player sorts into its own `container`. Dropped on
// the container's own box-shaped area, the piece is replaced by a copy of `clothes` that
// becomes the container's child, and the piece is removed; dropped anywhere else it glides
// home. The number of direct children of the scene object "Nana" paces the hint figure.
//
// Shares the drag gesture; while carried it is drawn on "Layer5" with order 10, while gliding
// home on its own `layerName`.
#include <string>

#include "engine/world.h"

namespace game {

class MoveClothes : public engine::Behaviour {
  LD_BEHAVIOUR(MoveClothes)
 public:
  /// "Nana" above this many direct children: the hint follows the pieces' height.
  static constexpr int kHintFollowsAbove = 6;
  /// A sort while "Nana" has fewer than this many children shows the hint figure's state 1.
  static constexpr int kHintStateOneBelow = 7;

  engine::Vec3 offset{};
  engine::Vec3 home{};       ///< taken before the first frame
  float glideSpeed = 30;     ///< glide speed, world units per second
  bool gliding = false;      ///< gliding home
  bool onContainer = false;  ///< lies on the container's own box-shaped area
  engine::Ref<engine::Object> container;
  engine::Ref<engine::Object> helper;                      ///< an animated figure
  engine::Ref<engine::Object> hintFigure;
  engine::Template clothes;                      ///< put into the container for this piece
  std::string layerName;                         ///< draw layer while gliding home
  engine::Clip choose;                           ///< every press
  engine::Clip colliderSound;                    ///< on a sort
  engine::Ref<engine::Animator> helperAnimator;  ///< the first animator on `helper` or below
  engine::Ref<engine::Animator> hintAnimator;    ///< the first animator on `hintFigure` or below
  float helperX = 0;                             ///< where `helper` goes (x) on a press
  engine::Ref<engine::Object> rack;              ///< the scene object "Nana": the pieces not yet sorted

  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onReleased() override;
  void onContactBegin(engine::Collider& other) override;
  void onContactEnd(engine::Collider& other) override;
};

}  // namespace game
