/*
 * Lets a piece be dragged and decides its fate on release. Contact begin and end keep
 * `onContainer` up to date, and the release handler reads that flag: it either starts a glide,
 * which the frame handler carries out, or puts a copy into the container and removes the piece.
 * The child count of "Nana" steers the hint figure in both the frame and the release handler.
 */
#include "washing/move_clothes.h"

#include "shared/drag_gesture.h"
#include "washing/clothes_collider.h"

namespace game {

void MoveClothes::describe(engine::Describe<MoveClothes>& d) {
  d.state("offset", &MoveClothes::offset);
  d.state("beginPosition", &MoveClothes::home);
  d.field("comeBack", &MoveClothes::glideSpeed);
  d.state("checkMove", &MoveClothes::gliding);
  d.state("onCollider", &MoveClothes::onContainer);
  d.field("gameObj", &MoveClothes::container);
  d.field("reference", &MoveClothes::helper);
  d.field("contruction", &MoveClothes::hintFigure);
  d.field("clothes", &MoveClothes::clothes);
  d.field("layerName", &MoveClothes::layerName);
  d.field("choose", &MoveClothes::choose);
  d.field("colliderSound", &MoveClothes::colliderSound);
  d.state("animators", &MoveClothes::helperAnimator);
  d.state("contructor", &MoveClothes::hintAnimator);
  d.field("xPosition", &MoveClothes::helperX);
  d.state("nana", &MoveClothes::rack);
}

void MoveClothes::onFirstFrame() {
  home = self().position();
  helperAnimator = helper->getInSelfOrChildren<engine::Animator>("animators");
  hintAnimator = hintFigure->getInSelfOrChildren<engine::Animator>("contructor");
  rack = world().find("Nana");
}

void MoveClothes::onFrame() {
  // Only the height is taken over, the hint keeps its own x. With 7 children it follows, with 6 it
  // stays where it is.
  if (rack->childCount() > kHintFollowsAbove) hintFigure->setPositionXY(hintFigure->position().x, self().position().y);
  if (gliding) {
    DragGesture::drawOn(self(), layerName);
    if (DragGesture::glide(self(), home, glideSpeed)) gliding = false;
  }
}

void MoveClothes::onPressed() {
  helper->setPositionXY(helperX, helper->position().y);
  DragGesture::press(self(), offset, gliding);
  helperAnimator->setState(1);
  hintAnimator->setState(1);
  world().playClipAt(choose, self().position());
}

void MoveClothes::onDragged() {
  DragGesture::follow(self(), offset);
  if (!gliding) DragGesture::drawOn(self(), "Layer5", 10);
}

void MoveClothes::onContactBegin(engine::Collider& other) {
  // The address comparison ignores contacts with other areas, including other areas of the
  // container.
  if (&other == ownBoxAreaOf(*container)) onContainer = true;
}

void MoveClothes::onContactEnd(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*container)) onContainer = false;
}

void MoveClothes::onReleased() {
  if (!onContainer) {
    gliding = true;
    return;
  }
  world().playClipAt(colliderSound, self().position());
  helperAnimator->setState(0);
  engine::Object& into = *container;
  world().copy(clothes, into.position(), into.rotation(), &into);
  // Counted before this piece is removed, so a piece that is itself a child of "Nana" is still
  // included: a count of 7 gives state 0, a count of 6 gives state 1.
  hintAnimator->setState(rack->childCount() < kHintStateOneBelow ? 1 : 0);
  // Comes last because the steps above still use the piece's position and members.
  self().remove();
}

}  // namespace game
