// The carried loads: who can be carried, acceptance by the opening, the glide home, hints,
// completion and the completion sound.
#include <gtest/gtest.h>

#include "washing/move_thing.h"
#include "washing/rig.h"

using engine::Vec3;
using game::MoveThing;
using testsupport::HeadlessWorld;
using washingtest::RigOptions;

namespace {

MoveThing& thing(HeadlessWorld& w, const char* name) { return w.get<MoveThing>(name); }
int stateOf(HeadlessWorld& w, const char* name) { return w.get<engine::Animator>(name).state; }
std::string layerOf(engine::Object& o) { return o.find<engine::SpriteDrawing>()->layer; }

void expectAt(const engine::Object& o, Vec3 p, const char* what) {
  Vec3 q = o.position();
  // Pointer positions pass through window pixels: allow for that rounding.
  EXPECT_NEAR(q.x, p.x, 1e-4) << what;
  EXPECT_NEAR(q.y, p.y, 1e-4) << what;
  EXPECT_NEAR(q.z, p.z, 1e-4) << what;
}

/// A rig stepped past its first frame.
void start(HeadlessWorld& w, const RigOptions& o = {}) {
  w.loadText(washingtest::rig(o));
  w.step(2);
}

}  // namespace

// A value that rounds to zero loses its minus: -0.001 prints as 0.00, while -0.126 keeps it and
// prints as -0.13.
TEST(PositionText, TwoDecimalsAsciiMinusAndNoNegativeZero) {
  struct Case {
    Vec3 p;
    const char* text;
  } cases[] = {
      {{-3, 0, -2}, "(-3.00, 0.00, -2.00)"},
      {{6.6f, -2.7f, -2}, "(6.60, -2.70, -2.00)"},
      {{-0.001f, 0.004f, -0.0f}, "(0.00, 0.00, 0.00)"},
      {{12.345f, -0.126f, 100}, "(12.35, -0.13, 100.00)"},
  };
  for (auto& c : cases) EXPECT_EQ(game::positionText(c.p), c.text);
}

TEST(MoveThing, PressAndReleaseWriteTheirLines) {
  HeadlessWorld w;
  start(w);
  // The exact comparison below needs a log that starts at the tap, without lines from loading or
  // the first frames.
  w.clearLog();
  w.tap({-5, -3});
  EXPECT_EQ(w.log(), (std::vector<std::string>{"(-5.00, -3.00, -2.00)", "MoveThing checkFinish    False",
                                               "MoveThing OnMouseUp checkFinish    False"}));
}

// The rig's count is 3, so the refusals at 2 and at 4 pieces show a test for equality, not for a
// minimum.
TEST(MoveThing, OnlyAThingWithExactlyCountPiecesIsCarried) {
  struct Case {
    int pieces;
    bool carried;
  } cases[] = {{2, false}, {4, false}, {3, true}};
  for (auto& c : cases) {
    SCOPED_TRACE("pieces " + std::to_string(c.pieces));
    HeadlessWorld w;
    start(w, {.thing1Pieces = c.pieces});
    engine::Object& t = w.obj("Thing1");
    t.setPositionXY(-4, -3);  // 1 unit off home, so that the glide home can be seen
    w.press({-3.8f, -3.1f});
    // The offset is thing minus pointer: -4 - (-3.8) = -0.2 and -3 - (-3.1) = 0.1. After five
    // moves the pointer is at (-1.8, -1.1), and adding the offset gives the (-2, -1) expected
    // below, so the thing does not jump to centre itself on the pointer.
    EXPECT_NEAR(thing(w, "Thing1").offset.x, -0.2f, 1e-4);  // the offset is taken either way
    EXPECT_NEAR(thing(w, "Thing1").offset.y, 0.1f, 1e-4);
    for (int k = 1; k <= 5; ++k) w.move({-3.8f + k * 0.4f, -3.1f + k * 0.4f});
    if (c.carried) {
      expectAt(t, {-2.0f, -1.0f, -2}, "follows the pointer, depth held at -2");
      EXPECT_EQ(layerOf(*t.child(0)), "Layer4");
      EXPECT_EQ(layerOf(t), "Layer5");
      EXPECT_EQ(stateOf(w, "Helper"), 1);
      EXPECT_TRUE(thing(w, "Thing1").pickedUpFull);
    } else {
      expectAt(t, {-4, -3, -2}, "not moved");
      EXPECT_EQ(layerOf(*t.child(0)), "Layer2");
      EXPECT_EQ(stateOf(w, "Helper"), 0);
      EXPECT_FALSE(thing(w, "Thing1").pickedUpFull);
    }
    w.release({-1.8f, -1.1f});
    // The release starts the glide whether or not the thing was carried. Home is the place it had
    // in the rig, (-5, -3), not the (-4, -3) where it was pressed.
    EXPECT_TRUE(thing(w, "Thing1").gliding);  // gliding home
    w.step(20);
    expectAt(t, {-5, -3, -2}, "home");
    EXPECT_FALSE(thing(w, "Thing1").gliding);
  }
}

// Thing1 has its full count here, so the partner's inMachine is what holds it back: the pieces
// lift at the press, but neither the thing nor the helper moves and pickedUpFull stays false.
TEST(MoveThing, WhileThePartnerIsInTheMachineNothingMoves) {
  HeadlessWorld w;
  start(w, {.doorState = 1});  // open, so the partner inside does not set the helper itself
  thing(w, "Thing2").inMachine = true;
  engine::Object& t = w.obj("Thing1");
  engine::Vec3 helperBefore = w.obj("Helper").position();
  t.setPositionXY(-4, -3);
  w.press({-4, -3});
  w.move({-2, -1});
  w.move({0, 0});
  expectAt(t, {-4, -3, -2}, "not moved");
  EXPECT_EQ(layerOf(*t.child(0)), "Layer4");  // it holds its pieces: they are still lifted
  EXPECT_EQ(stateOf(w, "Helper"), 0);
  expectAt(w.obj("Helper"), helperBefore, "helper stays");
  EXPECT_FALSE(thing(w, "Thing1").pickedUpFull);
  w.release({0, 0});
  EXPECT_TRUE(thing(w, "Thing1").gliding);
  w.step(10);
  expectAt(t, {-5, -3, -2}, "glided home");
}

TEST(MoveThing, AcceptedThingGlidesIntoTheOpeningAndItsPiecesSink) {
  HeadlessWorld w;
  start(w, {.doorState = 1});
  engine::Object& t = w.obj("Thing1");
  w.press({-5, -3});
  // Small steps carry the thing, pressed at its centre, to (-0.6, -0.36). At k = 6 the pointer is
  // at (-1.7, -1.02); a 2 by 1.6 box centred there reaches (-0.7, -0.22), about 0.73 from the
  // opening's centre and inside its radius of 1. At k = 5 the nearest corner is still about 1.37
  // away.
  for (int k = 1; k <= 8; ++k) w.move({-5 + k * 0.55f, -3 + k * 0.33f});
  ASSERT_TRUE(thing(w, "Thing1").inMachine);
  // x is one unit right of the rig's xPosition of -4, y is its yPosition, and the helper keeps its
  // own depth.
  expectAt(w.obj("Helper"), {-3, -1.5f, 0.5f}, "helper one step toward the machine");
  w.release({-0.6f, -0.36f});
  EXPECT_TRUE(thing(w, "Thing1").gliding);
  for (auto* p : t.children()) {
    EXPECT_EQ(layerOf(*p), "Layer1");
    EXPECT_EQ(p->find<engine::SpriteDrawing>()->order, 0);
  }
  w.step(10);
  expectAt(t, {0, 0, 0.8f}, "settled in the opening, at its depth");
  EXPECT_FALSE(thing(w, "Thing1").gliding);
}

TEST(MoveThing, DoorClosedBetweenAcceptanceAndReleaseLeavesTheThingWhereItIs) {
  HeadlessWorld w;
  start(w, {.doorState = 1});
  engine::Object& t = w.obj("Thing1");
  w.press({-5, -3});
  for (int k = 1; k <= 8; ++k) w.move({-5 + k * 0.55f, -3 + k * 0.33f});
  ASSERT_TRUE(thing(w, "Thing1").inMachine);
  // The things are wired to the door's ChangeAnimation itself, not to its Animator, so the release
  // is judged against this closed state.
  w.get<game::ChangeAnimation>("Door").state = 0;
  w.release({-0.6f, -0.36f});
  MoveThing& m = thing(w, "Thing1");
  // The target is set to the opening although no glide starts, so read gliding, not glideTarget,
  // to learn whether a thing is on its way.
  EXPECT_FALSE(m.gliding);
  EXPECT_FLOAT_EQ(m.glideTarget.x, 0);
  EXPECT_FLOAT_EQ(m.glideTarget.z, 0.8f);
  for (auto* p : t.children()) {
    EXPECT_EQ(layerOf(*p), "Layer1");
    EXPECT_EQ(p->find<engine::SpriteDrawing>()->order, 0);
  }
  engine::Vec3 released = t.position();
  for (int i = 0; i < 5; ++i) {
    // Cleared in each round to show that the 2 is written anew every frame while the thing is
    // inside and the door is shut, not left over from the release.
    w.get<engine::Animator>("Helper").state = 0;
    w.step();
    EXPECT_EQ(stateOf(w, "Helper"), 2) << "frame " << i;
  }
  expectAt(t, released, "no glide");
}

// The path is that of the accepted carry, but the rig's door is at its default 0: the shapes
// overlap, yet inMachine stays false and the release sends the thing home.
TEST(MoveThing, ContactWithTheOpeningWhileTheDoorIsClosedIsIgnored) {
  HeadlessWorld w;
  start(w);
  w.press({-5, -3});
  for (int k = 1; k <= 8; ++k) w.move({-5 + k * 0.55f, -3 + k * 0.33f});
  EXPECT_FALSE(thing(w, "Thing1").inMachine);
  w.release({-0.6f, -0.36f});
  w.step(20);
  expectAt(w.obj("Thing1"), {-5, -3, -2}, "glided home");
}

TEST(MoveThing, WashedThingIsNotCarriedAndATapSendsItExactlyHome) {
  HeadlessWorld w;
  start(w);
  engine::Object& t = w.obj("Thing1");
  thing(w, "Thing1").washed = true;
  t.setPosition({0.3f, 0.2f, -2});
  w.get<engine::Animator>("Helper").state = 2;
  w.press({0.3f, 0.2f});
  EXPECT_EQ(stateOf(w, "Helper"), 0);
  w.move({1, 1});
  expectAt(t, {0.3f, 0.2f, -2}, "not carried");
  w.release({1, 1});
  w.step(30);
  Vec3 p = t.position();
  EXPECT_EQ(p.x, -5.0f);  // placed exactly, not merely close
  EXPECT_EQ(p.y, -3.0f);
  EXPECT_EQ(p.z, -2.0f);
  // True with Thing1 alone washed, so the line does not wait for both things to be finished.
  EXPECT_TRUE(w.logged("MoveThing checkFinish    True"));
  EXPECT_TRUE(w.logged("MoveThing OnMouseUp checkFinish    True"));
}

// Next has depth 0 in the rig, is put at 2 while hidden and at -7 when shown, nearer the camera at
// -10, with x unchanged. Setting the flags and stepping once is enough; no press is needed.
TEST(MoveThing, NextAndGoalssWaitHiddenAndShowWhenBothAreWashed) {
  HeadlessWorld w;
  start(w);
  engine::Object* next = w->findPath("Next");
  EXPECT_FALSE(next->activeSelf());
  EXPECT_FLOAT_EQ(next->position().z, 2);
  EXPECT_FALSE(w.get<engine::SpriteDrawing>("Goalss").enabled);
  EXPECT_FALSE(w.get<engine::SpriteDrawing>("Finish1").enabled);
  thing(w, "Thing1").washed = true;
  w.step();
  EXPECT_FALSE(next->activeSelf());  // one washed thing is not enough
  thing(w, "Thing2").washed = true;
  w.step();
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FLOAT_EQ(next->position().z, -7);
  EXPECT_FLOAT_EQ(next->position().x, 7);
  EXPECT_TRUE(next->find<engine::SpriteDrawing>()->enabled);
  auto& g = w.get<engine::SpriteDrawing>("Goalss");
  EXPECT_TRUE(g.enabled);
  EXPECT_EQ(g.layer, "Layer5");
  EXPECT_EQ(g.order, 100);
}

// The limit includes 1.0: at that offset the sound plays, at 1.01 for either thing it does not.
// The homes are at x = -5 and 5, so an offset of 1 gives -4 or 6, both exact as floats, and
// rounding cannot tip the boundary case.
TEST(MoveThing, CompletionSoundOnlyWhileBothAreWithinOneOfHome) {
  struct Case {
    float thisOff, partnerOff;
    bool plays;
  } cases[] = {{0, 0, true}, {1.0f, 0, true}, {0, 1.0f, true}, {1.01f, 0, false}, {0, 1.01f, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.thisOff) + " / " + std::to_string(c.partnerOff));
    HeadlessWorld w;
    start(w);
    thing(w, "Thing1").washed = true;
    thing(w, "Thing2").washed = true;
    w.obj("Thing1").setPositionXY(-5 + c.thisOff, -3);
    w.obj("Thing2").setPositionXY(5 + c.partnerOff, -3);
    w.tap({-5 + c.thisOff, -3});
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), c.plays ? 1u : 0u);
    for (const char* mark : {"Finish1", "Finish2"}) {  // a press with both washed shows the marks
      auto& d = w.get<engine::SpriteDrawing>(mark);
      EXPECT_TRUE(d.enabled);
      EXPECT_EQ(d.layer, "Layer5");
      EXPECT_EQ(d.order, 100);
    }
  }
}

TEST(MoveThing, FirstHintShowsWhileNanaHasAtMostFiveChildren) {
  struct Case {
    int children;
    bool shown;
  } cases[] = {{5, true}, {6, false}, {0, true}};
  for (auto& c : cases) {
    SCOPED_TRACE("children " + std::to_string(c.children));
    HeadlessWorld w;
    start(w, {.nanaChildren = c.children});
    engine::Object& hint = w.obj("Hint");
    if (c.shown) {
      EXPECT_EQ(stateOf(w, "Hint"), 2);
      expectAt(hint, {5, -4, 0.5f}, "at Thing2's hint place (the later of the two), helper's depth");
    } else {
      EXPECT_EQ(stateOf(w, "Hint"), 0);
      expectAt(hint, {0, 4, 0}, "not moved");
    }
  }
}

// Thing2 alone is picked up. Thing1 has not been, yet five frames after the release the hint has
// not gone back to 2, so one thing's pickup ends it for both.
TEST(MoveThing, FirstHintEndsForGoodAtTheFirstFullPickup) {
  HeadlessWorld w;
  start(w);
  w.press({5, -3});  // Thing2
  EXPECT_EQ(stateOf(w, "Hint"), 1);
  w.release({5, -3});
  w.step(5);
  EXPECT_EQ(stateOf(w, "Hint"), 1);
}

TEST(MoveThing, SecondThingHintWhileTheWashedPartnerIsHome) {
  HeadlessWorld w;
  start(w);
  thing(w, "Thing1").pickedUpFull = true;  // the first hint is over
  thing(w, "Thing1").washed = true;
  w.obj("Thing1").setPositionXY(-5, -2.0f);  // exactly 1.0 from home
  w.step();
  EXPECT_EQ(stateOf(w, "Hint"), 2);
  expectAt(w.obj("Hint"), {5, -4, 0.5f}, "at Thing2's hint place");
  thing(w, "Thing2").inMachine = true;
  w.step();
  EXPECT_EQ(stateOf(w, "Hint"), 1);  // this thing is in the machine
  thing(w, "Thing2").inMachine = false;
  w.obj("Thing1").setPositionXY(-5, -1.9f);  // the partner is away from home: no hint
  // Set to 0 so that a write would show: at 1.1 from home the partner is past the limit of 1.0,
  // and the hint is left alone, neither 2 nor 1.
  w.get<engine::Animator>("Hint").state = 0;
  w.step();
  EXPECT_EQ(stateOf(w, "Hint"), 0);
}
