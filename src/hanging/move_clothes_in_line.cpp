#include "hanging/move_clothes_in_line.h"

#include "engine/log.h"
#include "shared/drag_gesture.h"
#include "shared/goal_reveal.h"
#include "washing/clothes_collider.h"

namespace game {

void MoveClothesInLine::describe(engine::Describe<MoveClothesInLine>& d) {
  d.state("offset", &MoveClothesInLine::offset);
  d.state("beginPosition", &MoveClothesInLine::beginPosition);
  d.field("comeBack", &MoveClothesInLine::comeBack);
  d.state("checkMove", &MoveClothesInLine::checkMove);
  d.field("onCollider", &MoveClothesInLine::onCollider);
  d.field("gameObj", &MoveClothesInLine::gameObj);
  d.field("reference", &MoveClothesInLine::reference);
  d.field("layerName", &MoveClothesInLine::layerName);
  d.state("animators", &MoveClothesInLine::animators);
  d.field("xPosition", &MoveClothesInLine::xPosition);
  d.field("yPosition", &MoveClothesInLine::yPosition);
  d.field("xThis", &MoveClothesInLine::xThis);
  d.field("yThis", &MoveClothesInLine::yThis);
  d.field("choose", &MoveClothesInLine::choose);
  d.field("colliderSound", &MoveClothesInLine::colliderSound);
  d.state("next", &MoveClothesInLine::next);
  d.state("goals", &MoveClothesInLine::goals);
  d.field("move", &MoveClothesInLine::move);
  d.field("particle", &MoveClothesInLine::particle);
}

void MoveClothesInLine::onCreated() {
  next = world().find("Next", "next");
  goals = world().find("Goals", "goals");
}

void MoveClothesInLine::onFirstFrame() {
  particle->stop();
  particle->layer = "Layer5";
  particle->order = 10;
  beginPosition = self().position();
  animators = reference->getInSelfOrChildren<engine::Animator>("animators");
  goals->get<engine::SpriteDrawing>("Goals drawing")->enabled = false;
  next->setActive(false);
}

bool MoveClothesInLine::allTouched() const {
  for (std::size_t i = 0; i < kPieces; ++i)
    if (!move.at(i).onCollider) return false;
  return true;
}

void MoveClothesInLine::onFrame() {
  if (checkMove && DragGesture::glide(self(), beginPosition, comeBack)) checkMove = false;
  if (allTouched()) showGoalAndNext(goals, "Goals drawing", next);
}

void MoveClothesInLine::onPressed() {
  world().playClipAt(choose, self().position());
  reference->setPositionXY(xPosition + 0.6f, yPosition + 0.8f);
  DragGesture::press(self(), offset, checkMove);
  animators->setState(2);
}

void MoveClothesInLine::onDragged() {
  DragGesture::follow(self(), offset);
  DragGesture::drawOn(self(), "Layer5", 10);
}

void MoveClothesInLine::onContactBegin(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*gameObj)) onCollider = true;
}

void MoveClothesInLine::onReleased() {
  if (!onCollider) {
    checkMove = true;
    return;
  }
  particle->object().setPositionXY(xThis, yThis);
  particle->play();
  world().playClipAt(colliderSound, self().position());
  DragGesture::drawOn(self(), layerName);
  checkMove = false;
  engine::logLine(engine::boolText(checkMove));
  self().setPositionXY(xThis, yThis);
  animators->setState(0);
}

}  // namespace game
