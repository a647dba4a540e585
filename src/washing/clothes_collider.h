#pragma once
// The holder of the hanging activity. A hanging piece snaps onto it and becomes its only
// child, the tool works on it, and then the player carries the holder with the piece to the
// line. It can be carried only while it holds exactly one child and the tool has finished
// (`onFolding` raised); it lowers `onFolding` in every frame in which it is empty.
//
// Shares the drag gesture; released away from its goal area it glides home, and a glide home
// stops when it meets that area.
#include "engine/world.h"
#include "washing/move_and_touch_chay.h"

namespace game {

/// The first box-shaped contact area on the object itself (not its children), or nullptr.
/// Behaviours compare the other area of a contact with it by identity.
engine::Collider* ownBoxAreaOf(engine::Object& o);
/// The same, for steps that change the area: a missing area ends the step like a missing
/// reference (one diagnostic line naming `label`).
engine::Collider& requireOwnBoxAreaOf(engine::Object& o, const char* label);

class ClothesCollider : public engine::Behaviour {
  LD_BEHAVIOUR(ClothesCollider)
 public:
  engine::Vec3 offset{};
  engine::Vec3 home{};    ///< the hanging pieces place the holder here after a hang
  float glideSpeed = 30;  ///< glide speed, world units per second; fixed
  bool gliding = false;   ///< gliding home; read by the hanging pieces
  bool onLine = false;    ///< lies on the goal area of `line`
  engine::Ref<engine::Object> helper;
  engine::Ref<MoveAndTouchChay> tool;
  engine::Ref<engine::Object> line;
  engine::Ref<engine::Animator> helperAnimator;

  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onReleased() override;
  void onContactBegin(engine::Collider& other) override;
  void onContactEnd(engine::Collider& other) override;

 private:
  /// Carrying is allowed: exactly one child and the tool has finished.
  bool canCarry() const;
};

}  // namespace game
