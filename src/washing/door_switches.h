#pragma once
// The washing machine's door switches: the door, its button and the controller they turn,
// each passing a number or a flag on to what the door shows and where it takes contacts.
#include "engine/world.h"

namespace game {

using engine::Animator;
using engine::Behaviour;
using engine::Ref;

/// The door switch: passes `state` to its animation controller every frame and moves its
/// circle contact area to (1.32, 0) while open (any state but 0), (0, 0) while closed.
class ChangeAnimation : public Behaviour {
  LD_BEHAVIOUR(ChangeAnimation)
 public:
  Ref<Animator> animators{"animators"};
  int state = 0;
  void onFirstFrame() override;
  void onFrame() override;
  void changeState(int id);
};

/// The door's button: a press toggles `onClick` unless `animators` shows 1; `onClick` is
/// copied into the door switch's `state` every frame.
class ClickButton : public Behaviour {
  LD_BEHAVIOUR(ClickButton)
 public:
  Ref<ChangeAnimation> change{"change"};
  Ref<Animator> animators{"animators"};
  bool onClick = false;
  void onFrame() override;
  void onPressed() override;
};

/// Sets its object's animation controller to state 1 when `changeAnimations` is invoked.
class ChangeAnimators : public Behaviour {
  LD_BEHAVIOUR(ChangeAnimators)
 public:
  Ref<Animator> animators{"animators"};
  void onFirstFrame() override;
  void changeAnimations(int id);
};

/// The circle-shaped contact area on an object (switches move its offset).
engine::Collider& circleAreaOf(engine::Object& o);

}  // namespace game
