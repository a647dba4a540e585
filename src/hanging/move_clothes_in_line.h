#pragma once
// A piece of the line-up activity: each piece has its own `target` and its own
// place on the line (`placeX`, `placeY`). Once it has touched its target, a release drops it
// into its place with a particle effect and a sound (also after later drags, since touching
// is never undone); released before, it glides home. When the first eight pieces of `pieces`
// have touched their targets, "Goals" and "Next" are shown.
//
// Shares the drag gesture unchanged: follows the pointer without condition, drawn on
// "Layer5" with order 10 while dragged.
#include <string>

#include "engine/world.h"

namespace game {

class MoveClothesInLine : public engine::Behaviour {
  LD_BEHAVIOUR(MoveClothesInLine)
 public:
  /// Entries of `pieces` that make up the activity.
  static constexpr std::size_t kPieces = 8;

  engine::Vec3 offset{};
  engine::Vec3 home{};         ///< taken before the first frame
  float glideSpeed = 30;       ///< glide speed, world units per second
  bool gliding = false;        ///< gliding home
  bool touchedTarget = false;  ///< has touched its target; never cleared; read through `pieces`
  engine::Ref<engine::Object> target;
  engine::Ref<engine::Object> helper;  ///< the animated figure
  std::string layerName;               ///< draw layer of the placed piece
  engine::Ref<engine::Animator> helperAnimator;
  float helperX = 0, helperY = 0;  ///< the figure's place on a press, before the shift (0.6, 0.8)
  float placeX = 0, placeY = 0;    ///< the piece's place on the line
  engine::Clip pressSound;
  engine::Clip dropSound;          ///< played on a drop into the place
  engine::Ref<engine::Object> nextButton;
  engine::Ref<engine::Object> goalPicture;
  engine::RefList<MoveClothesInLine> pieces;
  engine::Ref<engine::Particles> particle;

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onReleased() override;
  void onContactBegin(engine::Collider& other) override;

 private:
  /// The first kPieces entries of `pieces` have all touched their targets.
  bool allTouched() const;
};

}  // namespace game
