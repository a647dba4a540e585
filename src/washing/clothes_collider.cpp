/*
 * Carries the holder by drag between its home and the line. Press and drag both ask canCarry,
 * while release and the contact callbacks only steer two flags: onLine records whether the goal
 * area is touched, and gliding makes onFrame move the holder home.
 */
#include "washing/clothes_collider.h"

#include "shared/drag_gesture.h"
#include "shared/picture_switch.h"

namespace game {

engine::Collider* ownBoxAreaOf(engine::Object& o) {
  for (auto& c : o.components())
    if (auto* col = dynamic_cast<engine::Collider*>(c.get()); col && col->shape == engine::Collider::Shape::Box)
      return col;
  return nullptr;
}

engine::Collider& requireOwnBoxAreaOf(engine::Object& o, const char* label) {
  if (engine::Collider* c = ownBoxAreaOf(o)) return *c;
  throw engine::MissingReference(label);
}

void ClothesCollider::describe(engine::Describe<ClothesCollider>& d) {
  d.state("offset", &ClothesCollider::offset);
  d.field("beginPosition", &ClothesCollider::home);
  d.state("comeBack", &ClothesCollider::glideSpeed);
  d.field("checkMove", &ClothesCollider::gliding);
  d.state("onCollider", &ClothesCollider::onLine);
  d.field("reference", &ClothesCollider::helper);
  d.field("chay", &ClothesCollider::tool);
  d.field("gameObj", &ClothesCollider::line);
  d.state("animators", &ClothesCollider::helperAnimator);
}

bool ClothesCollider::canCarry() const { return self().childCount() == 1 && tool->onFolding; }

void ClothesCollider::onFirstFrame() {
  helperAnimator = helper->getInSelfOrChildren<engine::Animator>("animators");
  home = self().position();
}

void ClothesCollider::onFrame() {
  if (gliding && DragGesture::glide(self(), home, glideSpeed)) gliding = false;
  // Emptying the holder withdraws the permission to carry, so the next piece has to wait for the
  // tool again.
  if (self().childCount() == 0) tool->onFolding = false;
}

void ClothesCollider::onPressed() {
  if (!canCarry()) return;
  helper->setPositionXY(4, 0);
  DragGesture::press(self(), offset, gliding);
  helperAnimator->setState(1);
}

// Checked anew on each drag step, since the child or the tool's flag can change after the press.
// Having exactly one child also leaves no doubt whose pictures are switched; only state 2 becomes
// 3, other states stay.
void ClothesCollider::onDragged() {
  if (!canCarry()) return;
  ChangeSprite& pictures = *self().getInSelfOrChildren<ChangeSprite>("held piece's picture switch");
  if (pictures.state == 2) pictures.state = 3;
  DragGesture::follow(self(), offset);
  if (!gliding) DragGesture::drawOn(self(), "Layer5");
}

// Does not ask canCarry, so letting go off the line starts the glide even when the press was
// refused.
void ClothesCollider::onReleased() {
  if (!onLine) gliding = true;
}

// If the line has no box area the lookup gives nullptr, which no contact matches, so the glide is
// never interrupted.
void ClothesCollider::onContactBegin(engine::Collider& other) {
  if (&other != ownBoxAreaOf(*line)) return;
  gliding = false;
  onLine = true;
}

void ClothesCollider::onContactEnd(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*line)) onLine = false;
}

}  // namespace game
