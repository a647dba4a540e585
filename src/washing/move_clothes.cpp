#include "washing/move_clothes.h"

#include "shared/drag_gesture.h"
#include "washing/clothes_collider.h"

namespace game {

void MoveClothes::describe(engine::Describe<MoveClothes>& d) {
  d.state("offset", &MoveClothes::offset);
  d.state("beginPosition", &MoveClothes::beginPosition);
  d.field("comeBack", &MoveClothes::comeBack);
  d.state("checkMove", &MoveClothes::checkMove);
  d.state("onCollider", &MoveClothes::onCollider);
  d.field("gameObj", &MoveClothes::gameObj);
  d.field("reference", &MoveClothes::reference);
  d.field("contruction", &MoveClothes::contruction);
  d.field("clothes", &MoveClothes::clothes);
  d.field("layerName", &MoveClothes::layerName);
  d.field("choose", &MoveClothes::choose);
  d.field("colliderSound", &MoveClothes::colliderSound);
  d.state("animators", &MoveClothes::animators);
  d.state("contructor", &MoveClothes::contructor);
  d.field("xPosition", &MoveClothes::xPosition);
  d.state("nana", &MoveClothes::nana);
}

void MoveClothes::onFirstFrame() {
  beginPosition = self().position();
  animators = reference->getInSelfOrChildren<engine::Animator>("animators");
  contructor = contruction->getInSelfOrChildren<engine::Animator>("contructor");
  nana = world().find("Nana", "nana");
}

void MoveClothes::onFrame() {
  if (nana->childCount() > kHintFollowsAbove) contruction->setPositionXY(contruction->position().x, self().position().y);
  if (checkMove) {
    DragGesture::drawOn(self(), layerName);
    if (DragGesture::glide(self(), beginPosition, comeBack)) checkMove = false;
  }
}

void MoveClothes::onPressed() {
  reference->setPositionXY(xPosition, reference->position().y);
  DragGesture::press(self(), offset, checkMove);
  animators->setState(1);
  contructor->setState(1);
  world().playClipAt(choose, self().position());
}

void MoveClothes::onDragged() {
  DragGesture::follow(self(), offset);
  if (!checkMove) DragGesture::drawOn(self(), "Layer5", 10);
}

void MoveClothes::onContactBegin(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*gameObj)) onCollider = true;
}

void MoveClothes::onContactEnd(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*gameObj)) onCollider = false;
}

void MoveClothes::onReleased() {
  if (!onCollider) {
    checkMove = true;
    return;
  }
  world().playClipAt(colliderSound, self().position());
  animators->setState(0);
  engine::Object& container = *gameObj;
  world().copy(clothes, container.position(), container.rotation(), &container);
  contructor->setState(nana->childCount() < kHintStateOneBelow ? 1 : 0);
  self().remove();
}

}  // namespace game
