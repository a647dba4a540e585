/*
 * Carries a press to the door in steps: the press flips the button's flag, the button's frame
 * handler writes it as 0 or 1 into the door switch, and the door's frame handler applies that
 * number to its animation and contact area. A number written to the door switch by other code
 * lasts only until the button's next frame.
 */
#include "washing/door_switches.h"

#include "engine/log.h"

namespace game {

// Takes the first circle in component order and throws if there is none. MoveThing compares the
// returned address to recognise a contact.
engine::Collider& circleAreaOf(engine::Object& o) {
  for (auto& c : o.components())
    if (auto* col = dynamic_cast<engine::Collider*>(c.get()); col && col->shape == engine::Collider::Shape::Circle)
      return *col;
  throw engine::MissingReference("circle contact area");
}

// ---- ChangeAnimation ----

void ChangeAnimation::describe(engine::Describe<ChangeAnimation>& d) {
  d.state("animators", &ChangeAnimation::animators);
  d.field("state", &ChangeAnimation::state);
  d.op("changeState", &ChangeAnimation::changeState);
}

void ChangeAnimation::onFirstFrame() { animators = self().get<Animator>("animators"); }

void ChangeAnimation::onFrame() { changeState(state); }

void ChangeAnimation::changeState(int id) {
  circleAreaOf(self()).offset = id != 0 ? engine::Vec2{1.32f, 0} : engine::Vec2{0, 0};
  animators->setState(id);
}

// ---- ClickButton ----

void ClickButton::describe(engine::Describe<ClickButton>& d) {
  d.field("change", &ClickButton::change);
  d.field("animators", &ClickButton::animators);
  d.field("onClick", &ClickButton::onClick);
}

void ClickButton::onFrame() { change->state = onClick ? 1 : 0; }

void ClickButton::onPressed() {
  engine::logLine("Door onClick:   " + engine::boolText(onClick));
  // Reads the flag before the toggle: false moves the area to 1.32, which fits the true it is
  // about to become.
  circleAreaOf(self()).offset = onClick ? engine::Vec2{0, 0} : engine::Vec2{1.32f, 0};
  if (animators->getState() != 1) onClick = !onClick;
}

// ---- ChangeAnimators ----

void ChangeAnimators::describe(engine::Describe<ChangeAnimators>& d) {
  d.state("animators", &ChangeAnimators::animators);
  d.op("changeAnimations", &ChangeAnimators::changeAnimations);
}

void ChangeAnimators::onFirstFrame() { animators = self().get<Animator>("animators"); }

void ChangeAnimators::changeAnimations(int /*id*/) { animators->setState(1); }

}  // namespace game
