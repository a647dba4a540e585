/*
 * Moves a load between its home and the machine and tracks how far the washing has come. Contact
 * with the opening sets `inMachine`, and the release handler then picks the opening or home as the
 * end of the glide that the frame handler performs. PowerOn sets `washed` and clears `inMachine`
 * from outside, and the next frame turns the glide target back to home. Each load also reads its
 * partner's flags and home, so both must be linked to each other.
 */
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

// An x of -0.004 is below the 0.005 limit and becomes 0, so (-0.004, 1.5, 2) gives "(0.00, 1.50,
// 2.00)". A text too long for the buffer is cut short by snprintf.
std::string positionText(engine::Vec3 p) {
  // Values that round to zero are written "0.00", never "-0.00".
  auto clean = [](float v) { return std::fabs(v) < 0.005f ? 0.0f : v; };
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(clean(p.x)), double(clean(p.y)), double(clean(p.z)));
  return buf;
}

// Some keys differ from the members they bind: "beginPosition" is the changing glide target while
// "startPosition" is home, and "goal" is the hint figure while "goals" is the goal picture.
void MoveThing::describe(engine::Describe<MoveThing>& d) {
  d.state("offset", &MoveThing::offset);
  d.state("beginPosition", &MoveThing::glideTarget);
  d.state("startPosition", &MoveThing::home);
  d.field("comeBack", &MoveThing::glideSpeed);
  d.state("checkMove", &MoveThing::gliding);
  d.state("onCollider", &MoveThing::inMachine);
  d.field("gameObj", &MoveThing::opening);
  d.field("reference", &MoveThing::helper);
  d.field("goal", &MoveThing::hintFigure);
  d.field("count", &MoveThing::count);
  d.field("changeAnimations", &MoveThing::doorSwitch);
  d.state("animators", &MoveThing::helperAnimator);
  d.state("contructor", &MoveThing::hintAnimator);
  d.field("xPosition", &MoveThing::helperX);
  d.field("yPosition", &MoveThing::helperY);
  d.field("xContructor", &MoveThing::hintX);
  d.field("yContructor", &MoveThing::hintY);
  d.state("checkFinish", &MoveThing::washed);
  d.state("check", &MoveThing::pickedUpFull);
  d.state("nana", &MoveThing::waitingFriends);
  d.field("movething", &MoveThing::partner);
  d.field("myS", &MoveThing::doneSound);
  d.state("goals", &MoveThing::goalPicture);
  d.state("next", &MoveThing::nextButton);
  d.field("finish1", &MoveThing::doneMark1);
  d.field("finish2", &MoveThing::doneMark2);
}

bool MoveThing::bothWashed() const { return washed && partner->washed; }

void MoveThing::placeHint() {
  hintFigure->setPosition({hintX, hintY, helper->position().z});
}

// Reaches direct children only and skips those without a drawing. With `setOrder` false the pieces
// keep their order among themselves.
void MoveThing::drawChildrenOn(const std::string& layer, bool setOrder) {
  for (engine::Object* piece : self().children()) {
    engine::SpriteDrawing* d = piece->find<engine::SpriteDrawing>();
    if (!d) continue;
    d->layer = layer;
    if (setOrder) d->order = 0;
  }
}

// Looks up "Next" and "Goalss" here because onFirstFrame already uses both.
void MoveThing::onCreated() {
  nextButton = world().find("Next");
  goalPicture = world().find("Goalss");
  doneMark1->get<SpriteDrawing>("finish1 drawing")->enabled = false;
  doneMark2->get<SpriteDrawing>("finish2 drawing")->enabled = false;
}

void MoveThing::onFirstFrame() {
  // Must be read before the frame handler changes the depth or glides the thing, since the partner
  // also measures against this home.
  home = glideTarget = self().position();
  helperAnimator = helper->getInSelfOrChildren<Animator>();
  hintAnimator = hintFigure->getInSelfOrChildren<Animator>();
  waitingFriends = world().find("Nana");
  nextButton->setActive(false);
  nextButton->setDepth(2);
  goalPicture->get<SpriteDrawing>("Goalss drawing")->enabled = false;
}

void MoveThing::onFrame() {
  // 1. Completion.
  if (bothWashed()) {
    nextButton->get<SpriteDrawing>("Next drawing")->enabled = true;
    showGoalAndNext(goalPicture, "Goalss drawing", nextButton);
  }
  // 2. Glide.
  if (gliding) {
    if (DragGesture::glide(self(), glideTarget, glideSpeed)) {
      gliding = false;
      if (washed) self().setPosition(home);
    }
  }
  // 3. Outside the machine.
  if (!inMachine) {
    // Repeated each frame, so when PowerOn clears `inMachine` the target changes from the opening
    // to home without a call to this class.
    glideTarget = home;
    self().setDepth(-2);
  }
  // 4. Snap, or the first hint.
  if (washed) {
    if (engine::samePosition(self().position(), glideTarget)) self().setPosition(glideTarget);
  } else if (waitingFriends->childCount() <= 5 && !pickedUpFull && !partner->pickedUpFull) {
    // Either load being picked up full ends this hint for both, as each also checks its partner's
    // flag.
    hintAnimator->setState(2);
    placeHint();
  }
  // 5. Hint for the second thing, once the partner is washed and home.
  if (partner->washed && !washed &&
      engine::distance(partner->object().position(), partner->home) <= kHomeReach) {
    hintAnimator->setState(2);
    placeHint();
    // Overrides the 2 set just above: the hint ends the frame with 2 while this load is outside
    // and with 1 once it is inside.
    if (inMachine) hintAnimator->setState(1);
  }
  // 6. Closed door with the thing inside.
  if (doorSwitch->state == 0 && inMachine) helperAnimator->setState(2);
}

void MoveThing::onPressed() {
  if (bothWashed()) {
    auto show = [](engine::Object& mark, const char* label) {
      SpriteDrawing& d = mark.get<SpriteDrawing>(label).require();
      d.enabled = true;
      d.layer = "Layer5";
      d.order = 100;
    };
    show(*doneMark1, "finish1 drawing");
    show(*doneMark2, "finish2 drawing");
  }
  engine::logLine(positionText(home));
  // A washed load starts no drag, but its release still sets `gliding`, so after the wash a tap is
  // enough to send it home. An unwashed load does nothing here while its partner is in the
  // machine.
  if (washed) {
    helperAnimator->setState(0);
  } else if (!partner->inMachine) {
    DragGesture::press(self(), offset, gliding);
    // The drag offset is taken even for a load that is not full; onDragged then refuses to move
    // it.
    if (full()) {
      helperAnimator->setState(1);
      helper->setPositionXY(helperX, helperY);
      pickedUpFull = true;
      hintAnimator->setState(1);
    }
  }
  engine::logLine("MoveThing checkFinish    " + engine::boolText(washed));
}

void MoveThing::onDragged() {
  if (!full()) return;
  if (!washed && !partner->inMachine) {
    DragGesture::follow(self(), offset);
    DragGesture::drawOn(self(), "Layer5", 10);
  }
  drawChildrenOn("Layer4", false);
}

void MoveThing::onContactBegin(engine::Collider& other) {
  // The door is checked only at the moment the contact begins. Once set, `inMachine` survives
  // dragging the load away again, so a later release elsewhere still aims at the opening.
  if (&other != &circleAreaOf(*opening) || doorSwitch->state != 1) return;
  inMachine = true;
  helper->setPositionXY(helperX + 1, helperY);
}

void MoveThing::onReleased() {
  engine::logLine("MoveThing OnMouseUp checkFinish    " + engine::boolText(washed));
  if (bothWashed() && engine::distance(self().position(), home) <= kHomeReach &&
      engine::distance(partner->object().position(), partner->home) <= kHomeReach)
    world().playClipAt(doneSound, self().position());
  if (inMachine) {
    // With the door closed the target is still set, but no new glide is started.
    if (doorSwitch->state == 1) gliding = true;
    glideTarget = opening->position();
    drawChildrenOn("Layer1", true);
  } else {
    gliding = true;
  }
}

}  // namespace game
