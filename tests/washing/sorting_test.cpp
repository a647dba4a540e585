// Sorting pieces into their containers: where the copies land, the hint pacing by "Nana",
// and the drawing layers of a carried and a returning piece.
#include <gtest/gtest.h>

#include "support/small_scenes.h"
#include "washing/move_clothes.h"

using hangingtest::fillers;
using hangingtest::figure;
using testsupport::HeadlessWorld;

namespace {

/// Two pieces under "Nana" (plus `extra` empty children of "Nana") and a turned container.
std::string sortingScene(int extra) {
  auto piece = [](const std::string& name, float x) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, -1, 0],
      "components": [{"type": "Sprite", "image": "art/sorting/white-shirt.svg", "layer": "Layer3"},
                     {"type": "Collider", "size": [1.2, 1.2]},
                     {"type": "MoveClothes", "gameObj": "Basket", "reference": "Figure", "contruction": "Hint",
                      "clothes": "@Folded", "layerName": "Layer2", "choose": "sounds/pop.ogg",
                      "colliderSound": "sounds/drop.ogg", "xPosition": -6}]})";
  };
  std::string nanaKids = piece("A", -4) + ", " + piece("B", -2) + (extra ? ", " + fillers(extra) : "");
  return std::string(R"({"templates": [{"name": "Folded", "children": [{"name": "Stack", "position": [0.5, 1]}]}],
    "objects": [)") + hangingtest::kCamera + ", " + figure("Figure", 0, 3) + ", " + figure("Hint", 6, 2) + R"(,
      {"name": "Basket", "position": [3, -3, 1], "rotation": 30,
       "components": [{"type": "Collider", "size": [2, 2]}]},
      {"name": "Nana", "children": [)" + nanaKids + "]}]}";
}

}  // namespace

TEST(MoveClothes, SortedPiecesBecomeCopiesAtTheContainersPlaceAndTurn) {
  HeadlessWorld w;
  w.loadText(sortingScene(0));
  w.step();
  engine::Object& basket = w.obj("Basket");
  w.drag({-4, -1}, {3, -3}, 12);
  EXPECT_EQ(w.tryObj("Nana/A"), nullptr);
  ASSERT_EQ(basket.childCount(), 1);
  w.drag({-2, -1}, {3.4, -2.6}, 12);  // released off the centre: the copy still lands at the container
  ASSERT_EQ(basket.childCount(), 2);
  for (engine::Object* copy : basket.children()) {
    EXPECT_EQ(copy->name(), "Folded(Clone)");
    EXPECT_TRUE(engine::samePosition(copy->position(), basket.position()));
    EXPECT_FLOAT_EQ(copy->rotation(), 30);
  }
  EXPECT_EQ(w.obj("Nana").childCount(), 0);
  EXPECT_EQ(w.audio.countPlays("sounds/drop.ogg"), 2u);
  EXPECT_EQ(w.get<engine::Animator>("Figure").state, 0);
}

TEST(MoveClothes, HintFollowsThePiecesFromSevenChildrenOfNanaAndShowsStateOneBelowSeven) {
  struct Case {
    int nanaChildren;
    bool hintFollows;
    int hintStateAfterSort;
  };
  for (Case c : {Case{6, false, 1}, Case{7, true, 0}, Case{8, true, 0}}) {
    SCOPED_TRACE(c.nanaChildren);
    HeadlessWorld w;
    w.loadText(sortingScene(c.nanaChildren - 2));
    w.step();
    EXPECT_FLOAT_EQ(w.obj("Hint").position().y, c.hintFollows ? -1.0f : 2.0f);
    EXPECT_FLOAT_EQ(w.obj("Hint").position().x, 6);
    hangingtest::pressAndDrag(w, {-4, -1}, {3, -3}, 12);
    w.get<engine::Animator>("Hint").state = 9;  // the press set 1; the sort decides anew
    w.release({3, -3});
    EXPECT_EQ(w.get<engine::Animator>("Hint").state, c.hintStateAfterSort);
  }
}

TEST(MoveClothes, CarriedOnLayer5AndGlidingHomeOnItsOwnLayer) {
  HeadlessWorld w;
  w.loadText(sortingScene(0));
  w.step();
  engine::Object& a = w.obj("Nana/A");
  engine::SpriteDrawing& d = *a.find<engine::SpriteDrawing>();
  hangingtest::pressAndDrag(w, {-4, -1}, {-4, 2}, 6);
  EXPECT_EQ(w.audio.countPlays("sounds/pop.ogg"), 1u);
  EXPECT_EQ(w.get<engine::Animator>("Figure").state, 1);
  EXPECT_EQ(w.get<engine::Animator>("Hint").state, 1);
  EXPECT_FLOAT_EQ(w.obj("Figure").position().x, -6);
  EXPECT_FLOAT_EQ(w.obj("Figure").position().y, 3);
  EXPECT_EQ(d.layer, "Layer5");
  EXPECT_EQ(d.order, 10);
  w.release({-4, 2});
  EXPECT_EQ(d.layer, "Layer2");
  EXPECT_EQ(d.order, 10);
  EXPECT_FLOAT_EQ(a.position().y, 1.5f);  // 3 units away, 0.5 per frame at 30 units per second
  w.step(5);
  EXPECT_TRUE(engine::samePosition(a.position(), {-4, -1, 0}));
  EXPECT_FALSE(w.get<game::MoveClothes>("Nana/A").gliding);
  w.tap({-4, -1});  // every press plays the choice sound, also without a drag
  EXPECT_EQ(w.audio.countPlays("sounds/pop.ogg"), 2u);
}

TEST(MoveClothes, ContactEndedBeforeTheReleaseSendsThePieceHome) {
  // Carried onto the container and off it again: the contact's end clears the mark, so the
  // release sorts nothing and the piece glides home.
  HeadlessWorld w;
  w.loadText(sortingScene(0));
  w.step();
  hangingtest::pressAndDrag(w, {-4, -1}, {3, -3}, 12);
  ASSERT_TRUE(w.get<game::MoveClothes>("Nana/A").onContainer);
  for (int k = 1; k <= 6; ++k) w.move({3, -3 + 0.75f * float(k)});  // the pointer stays down
  EXPECT_FALSE(w.get<game::MoveClothes>("Nana/A").onContainer);
  w.release({3, 1.5f});
  w.step(30);
  ASSERT_NE(w.tryObj("Nana/A"), nullptr);
  EXPECT_TRUE(engine::samePosition(w.obj("Nana/A").position(), {-4, -1, 0}));
  EXPECT_FALSE(w.get<game::MoveClothes>("Nana/A").gliding);
  EXPECT_EQ(w.obj("Basket").childCount(), 0);
  EXPECT_EQ(w.audio.countPlays("sounds/drop.ogg"), 0u);
}
