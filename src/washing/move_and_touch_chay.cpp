#include "washing/move_and_touch_chay.h"

#include "shared/drag_gesture.h"
#include "washing/clothes_collider.h"

namespace game {

void MoveAndTouchChay::describe(engine::Describe<MoveAndTouchChay>& d) {
  d.state("animators", &MoveAndTouchChay::animators);
  d.state("offset", &MoveAndTouchChay::offset);
  d.state("beginPosition", &MoveAndTouchChay::beginPosition);
  d.field("comeBack", &MoveAndTouchChay::comeBack);
  d.state("checkMove", &MoveAndTouchChay::checkMove);
  d.state("onCollider", &MoveAndTouchChay::onCollider);
  d.field("gameObj", &MoveAndTouchChay::gameObj);
  d.field("reference", &MoveAndTouchChay::reference);
  d.state("count", &MoveAndTouchChay::count);
  d.field("particleCollider", &MoveAndTouchChay::particleCollider);
  d.field("animatorThis", &MoveAndTouchChay::animatorThis);
  d.field("onFolding", &MoveAndTouchChay::onFolding);
  d.field("myS", &MoveAndTouchChay::startSound);
}

void MoveAndTouchChay::onFirstFrame() {
  particleCollider->stop();
  particleCollider->layer = "Layer5";
  particleCollider->order = 10;
  beginPosition = self().position();
  animators = reference->getInSelfOrChildren<engine::Animator>("animators");
}

void MoveAndTouchChay::onFrame() {
  if (!onCollider || checkMove) {
    if (!onCollider) checkMove = true;
    if (DragGesture::glide(self(), beginPosition, comeBack)) checkMove = false;
  }
  if (onCollider) {
    ++count;
  } else {
    for (engine::Object* child : self().children()) child->setPosition({0, 0, 0});
  }
  if (count >= kWorkFrames) {
    onFolding = true;
    animatorThis->setState(0);
    count = 0;
    checkMove = true;
    onCollider = false;
    self().get<engine::SpriteDrawing>("sprite drawing")->enabled = true;
  } else if (count == 0) {
    self().get<engine::SpriteDrawing>("sprite drawing")->enabled = true;
  }
}

void MoveAndTouchChay::onPressed() {
  if (onCollider) return;
  reference->setPositionXY(1.5f, 0);
  DragGesture::press(self(), offset, checkMove);
  animators->setState(1);
}

void MoveAndTouchChay::onDragged() {
  if (onCollider) return;
  animators->setState(1);
  reference->setPositionXY(1.5f, 0);
  DragGesture::follow(self(), offset);
  if (!checkMove) DragGesture::drawOn(self(), "Layer5", 10);
}

void MoveAndTouchChay::onContactBegin(engine::Collider& other) {
  if (&other != ownBoxAreaOf(*gameObj) || gameObj->childCount() != 1 || onFolding) return;
  onCollider = true;
  particleCollider->play();
  animators->setState(0);
  animatorThis->setState(1);
  self().get<engine::SpriteDrawing>("sprite drawing")->enabled = false;
  world().playClipAt(startSound, self().position());
}

}  // namespace game
