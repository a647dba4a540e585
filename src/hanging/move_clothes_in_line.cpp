#include "hanging/move_clothes_in_line.h"

#include "engine/log.h"
#include "shared/drag_gesture.h"
#include "shared/goal_reveal.h"
#include "washing/clothes_collider.h"

namespace game {

void MoveClothesInLine::describe(engine::Describe<MoveClothesInLine>& d) {
  d.state("offset", &MoveClothesInLine::offset);
  d.state("beginPosition", &MoveClothesInLine::home);
  d.field("comeBack", &MoveClothesInLine::glideSpeed);
  d.state("checkMove", &MoveClothesInLine::gliding);
  d.field("onCollider", &MoveClothesInLine::touchedTarget);
  d.field("gameObj", &MoveClothesInLine::target);
  d.field("reference", &MoveClothesInLine::helper);
  d.field("layerName", &MoveClothesInLine::layerName);
  d.state("animators", &MoveClothesInLine::helperAnimator);
  d.field("xPosition", &MoveClothesInLine::helperX);
  d.field("yPosition", &MoveClothesInLine::helperY);
  d.field("xThis", &MoveClothesInLine::placeX);
  d.field("yThis", &MoveClothesInLine::placeY);
  d.field("choose", &MoveClothesInLine::pressSound);
  d.field("colliderSound", &MoveClothesInLine::dropSound);
  d.state("next", &MoveClothesInLine::nextButton);
  d.state("goals", &MoveClothesInLine::goalPicture);
  d.field("move", &MoveClothesInLine::pieces);
  d.field("particle", &MoveClothesInLine::particle);
}

void MoveClothesInLine::onCreated() {
  nextButton = world().find("Next");
  goalPicture = world().find("Goals");
}

void MoveClothesInLine::onFirstFrame() {
  particle->stop();
  particle->layer = "Layer5";
  particle->order = 10;
  home = self().position();
  helperAnimator = helper->getInSelfOrChildren<engine::Animator>("animators");
  goalPicture->get<engine::SpriteDrawing>("Goals drawing")->enabled = false;
  nextButton->setActive(false);
}

bool MoveClothesInLine::allTouched() const {
  for (std::size_t i = 0; i < kPieces; ++i)
    if (!pieces.at(i).touchedTarget) return false;
  return true;
}

void MoveClothesInLine::onFrame() {
  if (gliding && DragGesture::glide(self(), home, glideSpeed)) gliding = false;
  if (allTouched()) showGoalAndNext(goalPicture, "Goals drawing", nextButton);
}

void MoveClothesInLine::onPressed() {
  world().playClipAt(pressSound, self().position());
  helper->setPositionXY(helperX + 0.6f, helperY + 0.8f);
  DragGesture::press(self(), offset, gliding);
  helperAnimator->setState(2);
}

void MoveClothesInLine::onDragged() {
  DragGesture::follow(self(), offset);
  DragGesture::drawOn(self(), "Layer5", 10);
}

void MoveClothesInLine::onContactBegin(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*target)) touchedTarget = true;
}

void MoveClothesInLine::onReleased() {
  if (!touchedTarget) {
    gliding = true;
    return;
  }
  particle->object().setPositionXY(placeX, placeY);
  particle->play();
  world().playClipAt(dropSound, self().position());
  DragGesture::drawOn(self(), layerName);
  gliding = false;
  engine::logLine(engine::boolText(gliding));
  self().setPositionXY(placeX, placeY);
  helperAnimator->setState(0);
}

}  // namespace game
