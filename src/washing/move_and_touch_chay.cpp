/*
 * Runs a tool that works by itself once it has touched its holder. The contact sets `working`, the
 * frame handler counts frames while that is set, and at the limit it raises `onFolding`, which
 * blocks another start. Press and drag return at once during the work, so the pointer cannot move
 * the tool then.
 */
#include "washing/move_and_touch_chay.h"

#include "shared/drag_gesture.h"
#include "washing/clothes_collider.h"

namespace game {

void MoveAndTouchChay::describe(engine::Describe<MoveAndTouchChay>& d) {
  d.state("animators", &MoveAndTouchChay::helperAnimator);
  d.state("offset", &MoveAndTouchChay::offset);
  d.state("beginPosition", &MoveAndTouchChay::home);
  d.field("comeBack", &MoveAndTouchChay::glideSpeed);
  d.state("checkMove", &MoveAndTouchChay::gliding);
  d.state("onCollider", &MoveAndTouchChay::working);
  d.field("gameObj", &MoveAndTouchChay::holder);
  d.field("reference", &MoveAndTouchChay::helper);
  d.state("count", &MoveAndTouchChay::framesWorked);
  d.field("particleCollider", &MoveAndTouchChay::steam);
  d.field("animatorThis", &MoveAndTouchChay::workAnimator);
  d.field("onFolding", &MoveAndTouchChay::onFolding);
  d.field("myS", &MoveAndTouchChay::startSound);
}

void MoveAndTouchChay::onFirstFrame() {
  steam->stop();
  steam->layer = "Layer5";
  steam->order = 10;
  home = self().position();
  helperAnimator = helper->getInSelfOrChildren<engine::Animator>("animators");
}

void MoveAndTouchChay::onFrame() {
  // The second condition lets a glide that was still open when the work began run on until home is
  // reached.
  if (!working || gliding) {
    if (!working) gliding = true;
    if (DragGesture::glide(self(), home, glideSpeed)) gliding = false;
  }
  if (working) {
    ++framesWorked;
  } else {
    for (engine::Object* child : self().children()) child->setPosition({0, 0, 0});
  }
  // The count rises before this test, so the first working frame already has 1 and misses the
  // branch for 0 below, which would show the hidden drawing again. The limit is met in the 150th
  // frame.
  if (framesWorked >= kWorkFrames) {
    onFolding = true;
    workAnimator->setState(0);
    framesWorked = 0;
    gliding = true;
    working = false;
    self().get<engine::SpriteDrawing>("sprite drawing")->enabled = true;
  } else if (framesWorked == 0) {
    self().get<engine::SpriteDrawing>("sprite drawing")->enabled = true;
  }
}

void MoveAndTouchChay::onPressed() {
  if (working) return;
  helper->setPositionXY(1.5f, 0);
  DragGesture::press(self(), offset, gliding);
  helperAnimator->setState(1);
}

void MoveAndTouchChay::onDragged() {
  if (working) return;
  helperAnimator->setState(1);
  helper->setPositionXY(1.5f, 0);
  DragGesture::follow(self(), offset);
  if (!gliding) DragGesture::drawOn(self(), "Layer5", 10);
}

void MoveAndTouchChay::onContactBegin(engine::Collider& other) {
  // The area is matched by address. A contact that begins while one of these conditions fails is
  // dropped, not remembered for later.
  if (&other != ownBoxAreaOf(*holder) || holder->childCount() != 1 || onFolding) return;
  working = true;
  steam->play();
  helperAnimator->setState(0);
  workAnimator->setState(1);
  self().get<engine::SpriteDrawing>("sprite drawing")->enabled = false;
  world().playClipAt(startSound, self().position());
}

}  // namespace game
