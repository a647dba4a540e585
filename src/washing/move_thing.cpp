#include "washing/move_thing.h"

#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "shared/drag_gesture.h"
#include "shared/goal_reveal.h"

namespace game {

using engine::SpriteDrawing;

namespace {
/// The partner, or this thing's home, counts as "home" within this distance (inclusive).
constexpr float kHomeReach = 1.0f;
}  // namespace

std::string positionText(engine::Vec3 p) {
  // Values that round to zero are written "0.00", never "-0.00".
  auto clean = [](float v) { return std::fabs(v) < 0.005f ? 0.0f : v; };
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(clean(p.x)), double(clean(p.y)), double(clean(p.z)));
  return buf;
}

void MoveThing::describe(engine::Describe<MoveThing>& d) {
  d.state("offset", &MoveThing::offset);
  d.state("beginPosition", &MoveThing::beginPosition);
  d.state("startPosition", &MoveThing::startPosition);
  d.field("comeBack", &MoveThing::comeBack);
  d.state("checkMove", &MoveThing::checkMove);
  d.state("onCollider", &MoveThing::onCollider);
  d.field("gameObj", &MoveThing::gameObj);
  d.field("reference", &MoveThing::reference);
  d.field("goal", &MoveThing::goal);
  d.field("count", &MoveThing::count);
  d.field("changeAnimations", &MoveThing::changeAnimations);
  d.state("animators", &MoveThing::animators);
  d.state("contructor", &MoveThing::contructor);
  d.field("xPosition", &MoveThing::xPosition);
  d.field("yPosition", &MoveThing::yPosition);
  d.field("xContructor", &MoveThing::xContructor);
  d.field("yContructor", &MoveThing::yContructor);
  d.state("checkFinish", &MoveThing::checkFinish);
  d.state("check", &MoveThing::check);
  d.state("nana", &MoveThing::nana);
  d.field("movething", &MoveThing::movething);
  d.field("myS", &MoveThing::myS);
  d.state("goals", &MoveThing::goals);
  d.state("next", &MoveThing::next);
  d.field("finish1", &MoveThing::finish1);
  d.field("finish2", &MoveThing::finish2);
}

bool MoveThing::bothWashed() const { return checkFinish && movething->checkFinish; }

void MoveThing::placeHint() {
  goal->setPosition({xContructor, yContructor, reference->position().z});
}

void MoveThing::drawChildrenOn(const std::string& layer, bool setOrder) {
  for (engine::Object* piece : self().children()) {
    engine::SpriteDrawing* d = piece->find<engine::SpriteDrawing>();
    if (!d) continue;
    d->layer = layer;
    if (setOrder) d->order = 0;
  }
}

void MoveThing::onCreated() {
  next = world().find("Next");
  goals = world().find("Goalss");
  finish1->get<SpriteDrawing>("finish1 drawing")->enabled = false;
  finish2->get<SpriteDrawing>("finish2 drawing")->enabled = false;
}

void MoveThing::onFirstFrame() {
  startPosition = beginPosition = self().position();
  animators = reference->getInSelfOrChildren<Animator>();
  contructor = goal->getInSelfOrChildren<Animator>();
  nana = world().find("Nana");
  next->setActive(false);
  next->setDepth(2);
  goals->get<SpriteDrawing>("Goalss drawing")->enabled = false;
}

void MoveThing::onFrame() {
  // 1. Completion.
  if (bothWashed()) {
    next->get<SpriteDrawing>("Next drawing")->enabled = true;
    showGoalAndNext(goals, "Goalss drawing", next);
  }
  // 2. Glide.
  if (checkMove) {
    if (DragGesture::glide(self(), beginPosition, comeBack)) {
      checkMove = false;
      if (checkFinish) self().setPosition(startPosition);
    }
  }
  // 3. Outside the machine.
  if (!onCollider) {
    beginPosition = startPosition;
    self().setDepth(-2);
  }
  // 4. Snap, or the first hint.
  if (checkFinish) {
    if (engine::samePosition(self().position(), beginPosition)) self().setPosition(beginPosition);
  } else if (nana->childCount() <= 5 && !check && !movething->check) {
    contructor->setState(2);
    placeHint();
  }
  // 5. Hint for the second thing, once the partner is washed and home.
  if (movething->checkFinish && !checkFinish &&
      engine::distance(movething->object().position(), movething->startPosition) <= kHomeReach) {
    contructor->setState(2);
    placeHint();
    if (onCollider) contructor->setState(1);
  }
  // 6. Closed door with the thing inside.
  if (changeAnimations->state == 0 && onCollider) animators->setState(2);
}

void MoveThing::onPressed() {
  if (bothWashed()) {
    auto show = [](engine::Object& mark, const char* label) {
      SpriteDrawing& d = mark.get<SpriteDrawing>(label).require();
      d.enabled = true;
      d.layer = "Layer5";
      d.order = 100;
    };
    show(*finish1, "finish1 drawing");
    show(*finish2, "finish2 drawing");
  }
  engine::logLine(positionText(startPosition));
  if (checkFinish) {
    animators->setState(0);
  } else if (!movething->onCollider) {
    DragGesture::press(self(), offset, checkMove);
    if (full()) {
      animators->setState(1);
      reference->setPositionXY(xPosition, yPosition);
      check = true;
      contructor->setState(1);
    }
  }
  engine::logLine("MoveThing checkFinish    " + engine::boolText(checkFinish));
}

void MoveThing::onDragged() {
  if (!full()) return;
  if (!checkFinish && !movething->onCollider) {
    DragGesture::follow(self(), offset);
    DragGesture::drawOn(self(), "Layer5", 10);
  }
  drawChildrenOn("Layer4", false);
}

void MoveThing::onContactBegin(engine::Collider& other) {
  if (&other != &circleAreaOf(*gameObj) || changeAnimations->state != 1) return;
  onCollider = true;
  reference->setPositionXY(xPosition + 1, yPosition);
}

void MoveThing::onReleased() {
  engine::logLine("MoveThing OnMouseUp checkFinish    " + engine::boolText(checkFinish));
  if (bothWashed() && engine::distance(self().position(), startPosition) <= kHomeReach &&
      engine::distance(movething->object().position(), movething->startPosition) <= kHomeReach)
    world().playClipAt(myS, self().position());
  if (onCollider) {
    if (changeAnimations->state == 1) checkMove = true;
    beginPosition = gameObj->position();
    drawChildrenOn("Layer1", true);
  } else {
    checkMove = true;
  }
}

}  // namespace game
