/*
 * Moves a piece by pointer from its resting place to a holder and from there to the clothes line.
 * Pointer calls drag the piece or send it gliding home; contact calls do the two placements:
 * touching the holder snaps the piece in as its child, and touching the line while held hangs it.
 * Hanging puts a copy on the line and removes the piece itself, so progress is read from the
 * line's child count. The picture state of the holder, shared with the tool's folding flag, is
 * updated both each frame and on a press.
 */
#include "hanging/clothes_on_line.h"

#include <string>

#include "engine/log.h"
#include "shared/drag_gesture.h"

namespace game {

namespace {
/// A member of the shared base as a member of the registered class (the registry's field
/// table is typed by the registered class).
template <class Leaf, class V>
V Leaf::*asLeaf(V LinePiece::*member) {
  return static_cast<V Leaf::*>(member);
}
}  // namespace

// Registered names and members often differ: "beginPosition" is `home` and "comeBack" is
// `glideSpeed`. A member can be renamed freely as long as its string stays.
template <class Leaf>
void LinePiece::describeShared(engine::Describe<Leaf>& d) {
  d.state("offset", asLeaf<Leaf>(&LinePiece::offset));
  d.state("beginPosition", asLeaf<Leaf>(&LinePiece::home));
  d.field("comeBack", asLeaf<Leaf>(&LinePiece::glideSpeed));
  d.state("checkMove", asLeaf<Leaf>(&LinePiece::gliding));
  d.state("onCollider", asLeaf<Leaf>(&LinePiece::snapped));
  d.state("onStay", asLeaf<Leaf>(&LinePiece::onStay));
  d.field("reference", asLeaf<Leaf>(&LinePiece::helper));
  d.field("changeSprite", asLeaf<Leaf>(&LinePiece::changeSprite));
  d.field("chay", asLeaf<Leaf>(&LinePiece::tool));
  d.field("gameObj", asLeaf<Leaf>(&LinePiece::holder));
  d.field("endPosition", asLeaf<Leaf>(&LinePiece::clothesLine));
  d.state("animators", asLeaf<Leaf>(&LinePiece::helperAnimator));
  d.state("clothes", asLeaf<Leaf>(&LinePiece::holderBehaviour));
  d.field("clothe", asLeaf<Leaf>(&LinePiece::hungCopy));
  d.field("sound", asLeaf<Leaf>(&LinePiece::pressSound));
  d.field("colliderSound", asLeaf<Leaf>(&LinePiece::placeSound));
  d.field("particle1", asLeaf<Leaf>(&LinePiece::particle1));
  d.field("particle2", asLeaf<Leaf>(&LinePiece::particle2));
}

void ClothesOnLine::describe(engine::Describe<ClothesOnLine>& d) {
  describeShared(d);
  d.state("chay1", &ClothesOnLine::toolObject);
}

void BowOnLine::describe(engine::Describe<BowOnLine>& d) { describeShared(d); }

ChangeSprite& LinePiece::holderPictures() const {
  return *holder->getInSelfOrChildren<ChangeSprite>("holder's picture switch");
}

// `home` is wherever the piece stands on its first frame, and gliding brings it back there. Both
// particle systems stay stopped until hang() completes the line.
void LinePiece::onFirstFrame() {
  particle1->stop();
  particle2->stop();
  particle1->layer = "Layer5";
  particle1->order = 10;
  particle2->layer = "Layer5";
  particle2->order = 10;
  home = self().position();
  helperAnimator = helper->getInSelfOrChildren<engine::Animator>("animators");
  holderBehaviour = world().findByType<ClothesCollider>("clothes");
  helperAnimator->setState(2);
  engine::Vec2 start = figureStart();
  helper->setPositionXY(start.x, start.y);
  findExtras();
}

void LinePiece::onFrame() {
  // Refitted every frame, so the contact area follows the sprite when its size changes.
  requireOwnBoxAreaOf(self(), "own box-shaped contact area").size =
      self().get<engine::SpriteDrawing>("sprite drawing")->boundsSize();
  if (gliding && DragGesture::glide(self(), home, glideSpeed)) {
    gliding = false;
    DragGesture::drawOn(self(), "Layer3");
  }
  // State 3 is left alone, so this does not undo what a press has set. Until then the piece sits
  // at depth -6, where the smaller z puts it ahead in hit testing.
  if (holderHoldsOne() && tool->onFolding && holderPictures().state != 3) {
    engine::logLine("sdasdas");
    holderPictures().state = 2;
    self().setDepth(-6);
  }
}

void LinePiece::onPressed() {
  logPress();
  DragGesture::press(self(), offset, gliding);
  helperAnimator->setState(1);
  helper->setPositionXY(1.5f, 0);
  world().playClipAt(pressSound, self().position());
  if (tool->onFolding && holderHoldsOne()) {
    requireOwnBoxAreaOf(*holder, "holder's box-shaped contact area").trigger = true;
    ChangeSprite& pictures = holderPictures();
    // With readyOnlyFromWorked() the state reaches 3 only from 2; without it, from any state.
    if (!readyOnlyFromWorked() || pictures.state == 2) pictures.state = 3;
    self().setDepth(0);
  }
}

void LinePiece::onDragged() {
  if (snapped || holderHoldsOne()) return;
  requireOwnBoxAreaOf(*holder, "holder's box-shaped contact area").trigger = true;
  DragGesture::follow(self(), offset);
  DragGesture::drawOn(self(), "Layer5");
}

// Only a piece that was neither snapped nor released over an occupied holder goes home.
void LinePiece::onReleased() {
  requireOwnBoxAreaOf(*holder, "holder's box-shaped contact area").trigger = false;
  if (!snapped && !holderHoldsOne()) gliding = true;
}

void LinePiece::onContactEnd(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*holder) && !holderHoldsOne()) snapped = false;
}

// The same piece goes through both stages: the holder counts while it is empty, the line only once
// the holder is occupied.
void LinePiece::onContactBegin(engine::Collider& other) {
  if (&other == ownBoxAreaOf(*holder) && !holderHoldsOne()) snap();
  if (&other == ownBoxAreaOf(*clothesLine) && holderHoldsOne()) hang();
}

void LinePiece::snap() {
  snapped = true;
  onStay = true;
  changeSprite->state = 1;
  helperAnimator->setState(1);
  helper->setPositionXY(-0.5f, helper->position().y);
  self().setLocalScale(heldScale());
  self().setPosition(kSnapPlace);
  self().setParent(&*holder, true);
  // A holder already on its way back during folding gives the piece picture 3 instead of the 1 set
  // above.
  if (holderBehaviour->gliding && tool->onFolding) changeSprite->state = 3;
  world().playClipAt(placeSound, self().position());
}

void LinePiece::hang() {
  engine::Object& line = *clothesLine;
  // Made before the counts below, which are meant to include the new copy as a child of the line.
  world().copy(hungCopy, line.position(), line.rotation(), &line);
  holderBehaviour->object().setPosition(holderBehaviour->home);
  if (line.childCount() > kQuietAbove) {
    helperAnimator->setState(0);
  } else {
    world().playClipAt(placeSound, self().position());
    helperAnimator->setState(2);
    helper->setPositionXY(0, -1);
  }
  // Reached at the limit or beyond it, so a line that starts with extra children still completes.
  if (line.childCount() >= kCompleteAt) {
    particle1->play();
    particle2->play();
    switchOffAtEnd();
  }
  self().remove();
}

// ---- ClothesOnLine ----

void ClothesOnLine::findExtras() { toolObject = world().find("Chay"); }

// Does more than log: it moves the holder's pictures from 2 to 3. onPressed() calls it first, so
// its own check for state 2 then finds 3 already.
void ClothesOnLine::logPress() {
  engine::logLine("#################");
  if (holderHoldsOne()) {
    ChangeSprite& pictures = holderPictures();
    if (pictures.state == 2) pictures.state = 3;
    engine::logLine(std::to_string(pictures.state));
  }
}

// `toolObject` was looked up by name among active objects on the first frame, so it has to be
// active at that time.
void ClothesOnLine::switchOffAtEnd() {
  toolObject->setActive(false);
  helper->setActive(false);
}

}  // namespace game
