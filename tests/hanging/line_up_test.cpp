// Pieces along the line: a drop into the own place (also after later drags), the glide home
// of a piece that has not touched its target, and which pieces make up the goal.
#include <gtest/gtest.h>

#include "hanging/move_clothes_in_line.h"
#include "support/small_scenes.h"

using game::MoveClothesInLine;
using hangingtest::figure;
using testsupport::HeadlessWorld;

namespace {

/// `count` pieces: piece i lies at (-7 + 1.6 i, -3) and has its target at (-7 + 1.6 i, 2);
/// its place on the line is 0.3 above its target. Every piece lists all pieces in `move`.
std::string lineUpScene(int count) {
  // The list of names has to be complete before the second loop, because every piece carries all
  // of it.
  std::string move, objects;
  for (int i = 0; i < count; ++i) move += std::string(i ? ", " : "") + "\"P" + std::to_string(i) + "\"";
  for (int i = 0; i < count; ++i) {
    // One x serves the target, the lying place, the glide's home and the place on the line. For
    // piece 2 it is -7 + 3.2 = -3.8.
    std::string n = std::to_string(i), x = std::to_string(-7 + 1.6f * float(i));
    // Each entry begins with a comma because it is appended after the fixed objects, the last of
    // which is "Next".
    objects += R"(, {"name": "T)" + n + R"(", "position": [)" + x + R"(, 2, 1], "components": [{"type": "Collider", "size": [1, 1]}]})";
    objects += R"(, {"name": "P)" + n + R"(", "position": [)" + x + R"(, -3, 0],
      "components": [{"type": "Sprite", "image": "art/lineup/hat.svg", "layer": "Layer3"},
                     {"type": "Collider", "size": [1, 1]},
                     {"type": "MoveClothesInLine", "gameObj": "T)" + n + R"(", "reference": "Figure", "layerName": "Layer2",
                      "xPosition": )" + x + R"(, "yPosition": -2, "xThis": )" + x + R"(, "yThis": 2.3,
                      "choose": "sounds/pop.ogg", "colliderSound": "sounds/snap.ogg", "particle": "Pop:Particles",
                      "move": [)" + move + "]}]}";
  }
  return std::string(R"({"objects": [)") + hangingtest::kCamera + ", " + figure("Figure", 6, 4) + R"(,
    {"name": "Pop", "position": [0, 0, -8], "components": [{"type": "Particles", "burst": 5, "rate": 0, "duration": 0.1}]},
    {"name": "Goals", "components": [{"type": "Sprite", "image": "art/hanging/goal-banner-done.svg"}, {"type": "Animator"}]},
    {"name": "Next", "position": [7, -4, 0], "components": [{"type": "Sprite", "image": "art/common/button-next.svg"}]})" +
         objects + "]}";
}

// These two repeat the positions written by lineUpScene. If the spacing changes there, it must
// change here too, or the drags miss their pieces.
engine::Vec2 lying(int i) { return {-7 + 1.6f * float(i), -3}; }
engine::Vec2 target(int i) { return {-7 + 1.6f * float(i), 2}; }

// A mismatch between picture and button is reported as a failure but does not end the test, and
// the result is then false.
bool goalShown(HeadlessWorld& w) {
  bool picture = w.get<engine::SpriteDrawing>("Goals").enabled;
  bool next = w->findPath("Next")->activeSelf();
  EXPECT_EQ(picture, next) << "the picture and the button go together";
  return picture && next;
}

}  // namespace

TEST(MoveClothesInLine, PlacedPieceDraggedAgainDropsBackIntoItsPlaceWithEffectAndSound) {
  HeadlessWorld w;
  w.loadText(lineUpScene(8));
  w.step();
  engine::Object& piece = w.obj("P2");
  auto& d = w.get<engine::SpriteDrawing>("P2");
  w.drag(lying(2), target(2), 10);
  EXPECT_FLOAT_EQ(piece.position().x, target(2).x);
  EXPECT_FLOAT_EQ(piece.position().y, 2.3f);
  EXPECT_EQ(d.layer, "Layer2");
  EXPECT_EQ(d.order, 10);
  EXPECT_EQ(w.audio.countPlays("sounds/snap.ogg"), 1u);
  EXPECT_EQ(w.countLogged("False"), 1u);
  EXPECT_TRUE(w.get<engine::Particles>("Pop").isPlaying());
  EXPECT_FLOAT_EQ(w.obj("Pop").position().x, target(2).x);
  // The effect moves to the dropped piece in x but keeps its own depth from the scene.
  EXPECT_FLOAT_EQ(w.obj("Pop").position().z, -8);
  EXPECT_EQ(w.get<engine::Animator>("Figure").state, 0);
  EXPECT_FLOAT_EQ(w.obj("Figure").position().x, target(2).x + 0.6f);  // set by the press, kept by the drop
  EXPECT_FLOAT_EQ(w.obj("Figure").position().y, -1.2f);
  // The burst lasts 0.1 seconds, six frames, so this wait lets its time run out before the second
  // drop has to play it again.
  w.step(20);

  hangingtest::pressAndDrag(w, {target(2).x, 2.3f}, {4, -3}, 10);
  EXPECT_EQ(d.layer, "Layer5");
  EXPECT_EQ(w.get<engine::Animator>("Figure").state, 2);
  // The release is far from the target at (-3.8, 2), but the piece touched it in the first drag.
  // That is enough to put it straight back at y 2.3 in the same frame, with no glide.
  w.release({4, -3});
  EXPECT_FLOAT_EQ(piece.position().x, target(2).x);
  EXPECT_FLOAT_EQ(piece.position().y, 2.3f);
  EXPECT_FALSE(w.get<MoveClothesInLine>("P2").gliding);
  EXPECT_EQ(w.audio.countPlays("sounds/snap.ogg"), 2u);
  EXPECT_EQ(w.countLogged("False"), 2u);
  EXPECT_TRUE(w.get<engine::Particles>("Pop").isPlaying());
}

TEST(MoveClothesInLine, ReleasedBeforeTouchingItsTargetItGlidesHomeStillOnLayer5) {
  HeadlessWorld w;
  w.loadText(lineUpScene(8));
  w.step();
  // Neighbouring targets are 1.6 apart, and piece and target are each 1 wide, so at the end of
  // this drag P0 is still 0.6 clear of its own target.
  w.drag(lying(0), target(1), 10);  // another piece's target does not count
  EXPECT_TRUE(w.get<MoveClothesInLine>("P0").gliding);
  w.step(12);
  engine::Object& piece = w.obj("P0");
  EXPECT_TRUE(engine::samePosition(piece.position(), {lying(0).x, lying(0).y, 0}));
  // Unlike the pieces of the hanging scene, this one does not go back to Layer3 when it arrives.
  EXPECT_EQ(w.get<engine::SpriteDrawing>("P0").layer, "Layer5");
  EXPECT_EQ(w.get<engine::SpriteDrawing>("P0").order, 10);
  EXPECT_EQ(w.audio.countPlays("sounds/snap.ogg"), 0u);
}

TEST(MoveClothesInLine, GoalShowsWhenTheFirstEightOfMoveHaveTouchedEvenWhileTheLastIsCarried) {
  HeadlessWorld w;
  w.loadText(lineUpScene(9));
  w.step();
  EXPECT_FALSE(goalShown(w));
  auto pieces = w->findAllByType<MoveClothesInLine>();
  // The indexing below needs all nine, so a different number ends the test here.
  ASSERT_EQ(pieces.size(), 9u);
  for (int i = 0; i < 7; ++i) pieces[i]->touchedTarget = true;
  // Eight flags are now set, but entry 7 is not among them. A goal that merely counted touched
  // pieces would show too early.
  pieces[8]->touchedTarget = true;  // the ninth entry does not count
  w.step();
  EXPECT_FALSE(goalShown(w));
  // P7 touches its target while the pointer is still down, so the goal appears before the drop.
  hangingtest::pressAndDrag(w, lying(7), target(7), 10);
  EXPECT_TRUE(goalShown(w));
  EXPECT_FLOAT_EQ(w->findPath("Next")->position().z, -7);
  EXPECT_EQ(w.get<engine::SpriteDrawing>("Goals").layer, "Layer5");
  EXPECT_EQ(w.get<engine::SpriteDrawing>("Goals").order, 100);
  // Clearing the ninth flag shows from the other side that it has no say: the goal must stay after
  // the release.
  pieces[8]->touchedTarget = false;
  w.release(target(7));
  w.step();
  EXPECT_TRUE(goalShown(w));
}

TEST(MoveClothesInLine, AMoveListShorterThanEightEndsTheGoalTestWithOneLinePerFrame) {
  HeadlessWorld w;
  w.loadText(lineUpScene(3));
  w.step();
  // With all three flags set, the goal test gets past the real entries and stops at the first
  // absent one, move[3].
  for (auto* p : w->findAllByType<MoveClothesInLine>()) p->touchedTarget = true;
  // The first step may have logged the same line, so the log is emptied to make the count cover
  // exactly one frame.
  w.clearLog();
  w.step();
  EXPECT_EQ(w.countLogged("engine: MoveClothesInLine on \"P0\" (each frame): missing reference \"move[3]\""), 1u);
  EXPECT_FALSE(goalShown(w));
}
