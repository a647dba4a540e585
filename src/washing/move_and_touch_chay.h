#pragma once
// The working tool of the hanging activity (the scene object "Chay"). Dragged onto the holder
// while the holder carries one piece, it hides, plays its particle effect and its working
// animation for 150 frames, then raises `onFolding` (the held piece has been worked), shows
// itself again and glides home. While `onFolding` is raised it cannot work again; the holder
// lowers the flag once it is empty.
//
// Shares the drag gesture with three differences: no release handler, a glide home in every
// frame in which it is not working (also while it is dragged), and no drag while it works.
#include "engine/world.h"

namespace game {

class MoveAndTouchChay : public engine::Behaviour {
  LD_BEHAVIOUR(MoveAndTouchChay)
 public:
  /// Frames of work on one held piece.
  static constexpr int kWorkFrames = 150;

  engine::Ref<engine::Animator> helperAnimator;  ///< first controller on `helper` or below
  engine::Vec3 offset{};
  engine::Vec3 home{};    ///< taken before the first frame
  float glideSpeed = 30;  ///< glide speed, world units per second
  bool gliding = false;   ///< gliding home
  bool working = false;   ///< working on the holder
  engine::Ref<engine::Object> holder;
  engine::Ref<engine::Object> helper;                    ///< the animated figure
  int framesWorked = 0;
  engine::Ref<engine::Particles> steam;        ///< the particle effect of the work
  engine::Ref<engine::Animator> workAnimator;  ///< the working animation
  bool onFolding = false;                      ///< finished on the held piece; read by the holder and the pieces, lowered by the holder
  engine::Clip startSound;                     ///< played once when the work starts

  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onContactBegin(engine::Collider& other) override;
};

}  // namespace game
