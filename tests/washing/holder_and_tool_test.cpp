// The holder and the working tool: when the holder can be carried, its glide home, and the
// tool's 150 frames of work.
#include <gtest/gtest.h>

#include "support/small_scenes.h"
#include "shared/picture_switch.h"
#include "washing/clothes_collider.h"
#include "washing/move_and_touch_chay.h"

using game::ChangeSprite;
using game::ClothesCollider;
using game::MoveAndTouchChay;
using hangingtest::figure;
using testsupport::HeadlessWorld;

namespace {

/// The holder at (0, -2) with `pieces` children (each a picture switch showing `picture`),
/// its goal area "Goal" at (0, 2), and the tool at (5, -2) with one child of its own.
std::string holderScene(int pieces, int picture = 2) {
  std::string kids;
  for (int i = 0; i < pieces; ++i)
    kids += std::string(i ? ", " : "") + R"({"name": "Piece)" + std::to_string(i) + R"(", "position": [0, 0.4, 0],
      "components": [{"type": "Sprite", "image": "art/hanging/dress-0.svg", "layer": "Layer3"},
                     {"type": "ChangeSprite", "state": )" + std::to_string(picture) + R"(,
                      "sprites": ["art/hanging/dress-0.svg", "art/hanging/dress-1.svg", "art/hanging/dress-2.svg", "art/hanging/dress-3.svg"]}]})";
  return std::string(R"({"objects": [)") + hangingtest::kCamera + ", " + figure("Figure", 6, 4) + R"(,
    {"name": "Goal", "position": [0, 2, 0], "components": [{"type": "Collider", "size": [10, 1]}]},
    {"name": "Holder", "position": [0, -2, -1],
     "components": [{"type": "Sprite", "image": "art/hanging/holder.svg", "layer": "Layer1"},
                    {"type": "Collider", "size": [3, 1.5]},
                    {"type": "ClothesCollider", "reference": "Figure", "chay": "Chay:MoveAndTouchChay", "gameObj": "Goal"}],
     "children": [)" + kids + R"(]},
    {"name": "Steam", "components": [{"type": "Particles", "rate": 10}]},
    {"name": "Work", "components": [{"type": "Animator"}]},
    {"name": "Chay", "position": [5, -2, -2],
     "components": [{"type": "Sprite", "image": "art/hanging/tool-0.svg", "layer": "Layer5"},
                    {"type": "Collider", "size": [1.4, 1]},
                    {"type": "MoveAndTouchChay", "gameObj": "Holder", "reference": "Figure", "particleCollider": "Steam",
                     "animatorThis": "Work:Animator", "myS": "sounds/steam.ogg"}],
     "children": [{"name": "Gadget", "position": [1, 1, 0]}]}
  ]})";
}

/// Drags the tool from home onto the holder and keeps holding it until it starts working
/// (or the drag ends). Returns whether it works.
bool bringToolToHolder(HeadlessWorld& w) {
  auto& tool = w.get<MoveAndTouchChay>("Chay");
  w.press({5, -2});
  for (int k = 1; k <= 30 && !tool.working; ++k) w.move({5 - 0.25f * float(k), -2});
  bool working = tool.working;
  w.release({w.obj("Chay").position().x, -2});
  return working;
}

}  // namespace

TEST(MoveAndTouchChay, WorksForExactly150FramesThenShowsItselfAndGlidesHome) {
  HeadlessWorld w;
  w.loadText(holderScene(1));
  w.step();
  auto& tool = w.get<MoveAndTouchChay>("Chay");
  auto& drawing = w.get<engine::SpriteDrawing>("Chay");
  ASSERT_TRUE(bringToolToHolder(w));
  EXPECT_FALSE(drawing.enabled);
  EXPECT_TRUE(w.get<engine::Particles>("Steam").isPlaying());
  EXPECT_EQ(w.get<engine::Animator>("Work").state, 1);
  EXPECT_EQ(w.get<engine::Animator>("Figure").state, 0);
  EXPECT_EQ(w.audio.countPlays("sounds/steam.ogg"), 1u);
  int worked = tool.framesWorked;  // frames counted since the contact (the release frame)
  w.step(MoveAndTouchChay::kWorkFrames - 2 - worked);
  w.press({5, -2});  // frame 149: presses and drags do nothing while it works
  EXPECT_EQ(tool.framesWorked, 149);
  EXPECT_FALSE(drawing.enabled);
  EXPECT_FALSE(tool.onFolding);
  w.move({0, 0});  // frame 150: the drag is refused, then the work ends
  EXPECT_EQ(tool.framesWorked, 0);
  EXPECT_TRUE(tool.onFolding);
  EXPECT_TRUE(drawing.enabled);
  EXPECT_FALSE(tool.working);
  EXPECT_EQ(w.get<engine::Animator>("Work").state, 0);
  EXPECT_TRUE(engine::samePosition(w.obj("Chay").position(), tool.home));
}

TEST(MoveAndTouchChay, OnceFinishedTouchingTheHolderDoesNothingUntilTheHolderIsEmptied) {
  HeadlessWorld w;
  w.loadText(holderScene(1));
  w.step();
  auto& tool = w.get<MoveAndTouchChay>("Chay");
  ASSERT_TRUE(bringToolToHolder(w));
  w.step(MoveAndTouchChay::kWorkFrames);
  ASSERT_TRUE(tool.onFolding);
  EXPECT_FALSE(bringToolToHolder(w));
  EXPECT_EQ(tool.framesWorked, 0);
  EXPECT_TRUE(w.get<engine::SpriteDrawing>("Chay").enabled);
  EXPECT_EQ(w.audio.countPlays("sounds/steam.ogg"), 1u);
  w.step(30);
  EXPECT_TRUE(engine::samePosition(w.obj("Chay").position(), tool.home));

  w.obj("Holder/Piece0").remove();
  w.step();  // the piece goes at the end of this frame
  EXPECT_TRUE(tool.onFolding);
  w.step();
  EXPECT_FALSE(tool.onFolding);  // lowered by the empty holder
  EXPECT_FALSE(bringToolToHolder(w)) << "an empty holder is no work either";
  w.step(30);
  w->copy(w.obj("Steam"), w.obj("Holder").position(), 0, &w.obj("Holder"));  // a new piece
  EXPECT_TRUE(bringToolToHolder(w));
}

TEST(MoveAndTouchChay, ChildrenAreHeldAtTheWorldOriginWhileItIsNotWorking) {
  HeadlessWorld w;
  w.loadText(holderScene(1));
  w.step();
  engine::Object& gadget = w.obj("Chay/Gadget");
  EXPECT_TRUE(engine::samePosition(gadget.position(), {0, 0, 0}));
  ASSERT_TRUE(bringToolToHolder(w));
  w.step(20);  // back home while it works (out of sight)
  gadget.setPosition({2, 2, 0});
  w.step(10);
  EXPECT_TRUE(engine::samePosition(gadget.position(), {2, 2, 0}));
  w.step(MoveAndTouchChay::kWorkFrames);
  EXPECT_TRUE(engine::samePosition(gadget.position(), {0, 0, 0}));
}

TEST(ClothesCollider, CarriedOnlyWithExactlyOnePieceAndTheToolFinished) {
  struct Case {
    int pieces;
    bool toolDone;
    bool carried;
  };
  for (Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, true, false}, Case{1, true, true}}) {
    SCOPED_TRACE(std::to_string(c.pieces) + (c.toolDone ? " done" : " not done"));
    HeadlessWorld w;
    w.loadText(holderScene(c.pieces));
    w.step();
    w.get<MoveAndTouchChay>("Chay").onFolding = c.toolDone;
    hangingtest::pressAndDrag(w, {1.2f, -2.5f}, {1.2f, -0.5f}, 4);
    EXPECT_NEAR(w.obj("Holder").position().y, c.carried ? 0.0f : -2.0f, 1e-5);
    EXPECT_EQ(w.get<engine::SpriteDrawing>("Holder").layer, c.carried ? "Layer5" : "Layer1");
    EXPECT_EQ(w.get<engine::Animator>("Figure").state, c.carried ? 1 : 0);
    EXPECT_FLOAT_EQ(w.obj("Figure").position().x, c.carried ? 4.0f : 6.0f);
  }
}

TEST(ClothesCollider, HeldPictureGoesFrom2To3OnTheFirstDragFrameAndOtherPicturesStay) {
  for (int picture : {2, 1}) {
    SCOPED_TRACE(picture);
    HeadlessWorld w;
    w.loadText(holderScene(1, picture));
    w.step();
    w.get<MoveAndTouchChay>("Chay").onFolding = true;
    auto& pictures = w.get<ChangeSprite>("Holder/Piece0");
    w.press({1.2f, -2.5f});
    EXPECT_EQ(pictures.state, picture);
    w.move({1.2f, -2.3f});
    EXPECT_EQ(pictures.state, picture == 2 ? 3 : picture);
    w.move({1.2f, -2.1f});
    EXPECT_EQ(pictures.state, picture == 2 ? 3 : picture);
  }
}

TEST(ClothesCollider, ReleasedAwayItGlidesHomeAndAGlideThatMeetsItsGoalStopsThere) {
  HeadlessWorld w;
  w.loadText(holderScene(1));
  w.step();
  auto& holder = w.get<ClothesCollider>("Holder");
  w.get<MoveAndTouchChay>("Chay").onFolding = true;
  w.drag({1.2f, -2.5f}, {-3.8f, -2.5f}, 5);  // released sideways: straight home
  EXPECT_TRUE(holder.gliding);
  w.step(10);
  EXPECT_FALSE(holder.gliding);
  EXPECT_TRUE(engine::samePosition(w.obj("Holder").position(), holder.home));

  w.drag({1.2f, -2.5f}, {1.2f, 4.0f}, 6);  // released beyond the goal: the way home crosses it
  EXPECT_FALSE(holder.onLine);
  w.step(20);
  EXPECT_TRUE(holder.onLine);
  EXPECT_FALSE(holder.gliding);
  float y = w.obj("Holder").position().y;
  EXPECT_GT(y, 2.0f - 1.25f - 0.5f);  // stopped within a step of touching the goal area
  EXPECT_LT(y, 2.0f + 1.25f);
}

TEST(ClothesCollider, AnEmptyHolderLowersTheToolsFlagEveryFrame) {
  HeadlessWorld w;
  w.loadText(holderScene(0));
  w.step();
  auto& tool = w.get<MoveAndTouchChay>("Chay");
  for (int frame = 0; frame < 3; ++frame) {
    tool.onFolding = true;
    w.step();
    EXPECT_FALSE(tool.onFolding);
  }
}
