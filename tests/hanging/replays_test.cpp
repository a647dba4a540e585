// The three activity scenes played to their ends by their committed replays, through pointer
// input only, and what each end must look like.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "hanging/move_clothes_in_line.h"
#include "shared/picture_switch.h"
#include "shell/loading_target.h"
#include "support/headless_world.h"
#include "washing/clothes_collider.h"

using testsupport::HeadlessWorld;

namespace {

std::string replayText(const std::string& scene) {
  std::ifstream f(std::string(LD_CONTENT_DIR) + "/replays/" + scene + ".txt");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> engineLines(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (auto& l : log)
    if (l.rfind("engine: ", 0) == 0) out.push_back(l);
  return out;
}

/// The goal picture and the button that leads on, as every activity shows them at its end.
void expectGoalShown(HeadlessWorld& w) {
  engine::Object& next = w.obj("Next");
  EXPECT_TRUE(next.activeSelf());
  EXPECT_FLOAT_EQ(next.position().z, -7);
  auto& goals = w.get<engine::SpriteDrawing>("Goals");
  EXPECT_TRUE(goals.enabled);
  EXPECT_EQ(goals.layer, "Layer5");
  EXPECT_EQ(goals.order, 100);
}

struct SceneCase {
  const char* scene;
  const char* nextActivity;
  std::function<void(HeadlessWorld&)> checkEnd;
};

const SceneCase kScenes[] = {
    {"Hanging", "Sorting",
     [](HeadlessWorld& w) {
       EXPECT_EQ(w.obj("Line").childCount(), 8);
       auto& holder = w.get<game::ClothesCollider>("Holder");
       EXPECT_TRUE(engine::samePosition(holder.object().position(), holder.home));
       EXPECT_EQ(holder.object().childCount(), 0);
       EXPECT_FALSE(w->findPath("Chay")->activeSelf());    // the last hang was a ClothesOnLine piece
       EXPECT_FALSE(w->findPath("Helper")->activeSelf());
       EXPECT_TRUE(w.get<engine::Particles>("Hearts").isPlaying());
       EXPECT_TRUE(w.get<engine::Particles>("Leaves").isPlaying());
       for (const char* piece : {"Tshirt", "Bow", "Dress", "Towel", "Bow2", "Shorts", "Dress2", "Towel2"})
         EXPECT_EQ(w->findPath(piece), nullptr) << piece;
       EXPECT_TRUE(w.logged("sdasdas"));
       EXPECT_TRUE(w.logged("#################"));
       EXPECT_TRUE(w.logged("3"));  // the ironed piece tapped: its picture switch now shows 3
       EXPECT_EQ(w.audio.countPlays("sounds/steam.ogg"), 8u);
       expectGoalShown(w);
     }},
    {"Sorting", "LineUp",
     [](HeadlessWorld& w) {
       EXPECT_EQ(w.obj("Nana").childCount(), 0);
       for (const char* basket : {"BasketWhite", "BasketColour", "BasketDark"})
         EXPECT_EQ(w.obj(basket).childCount(), 3) << basket;
       EXPECT_EQ(w.audio.countPlays("sounds/drop.ogg"), 9u);
       EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), 1u);
       expectGoalShown(w);
     }},
    {"LineUp", "DressUp",
     [](HeadlessWorld& w) {
       for (auto* piece : w->findAllByType<game::MoveClothesInLine>()) {
         EXPECT_TRUE(piece->touchedTarget) << piece->object().name();
         engine::Vec3 p = piece->object().position();
         EXPECT_FLOAT_EQ(p.x, piece->placeX) << piece->object().name();
         EXPECT_FLOAT_EQ(p.y, piece->placeY) << piece->object().name();
         EXPECT_EQ(piece->object().find<engine::SpriteDrawing>()->layer, "Layer3");
       }
       EXPECT_EQ(w->findAllByType<game::MoveClothesInLine>().size(), 8u);
       EXPECT_EQ(w.countLogged("False"), 9u);  // eight drops and one drop back after a second drag
       expectGoalShown(w);
     }},
};

}  // namespace

TEST(ActivityScenes, CommittedReplayPlaysEachSceneToItsEnd) {
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.scene);
    HeadlessWorld w;
    w.loadScene(c.scene);
    w.step();
    EXPECT_FALSE(w.obj("Next").activeSelf()) << "the button waits for the goal";
    w.replay(replayText(c.scene));
    EXPECT_EQ(engineLines(w.log()), std::vector<std::string>{});
    c.checkEnd(w);
  }
}

TEST(ActivityScenes, NextLeadsThroughTheLoadingScreenToTheFollowingActivity) {
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.scene);
    HeadlessWorld w;
    w.loadScene(c.scene);
    w.replay(replayText(c.scene));
    w.tap({w.obj("Next").position().x, w.obj("Next").position().y});
    EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name, std::optional<std::string>(c.nextActivity));
    EXPECT_EQ(w->sceneName(), "AdmobLoading");
  }
}

TEST(ActivityScenes, InTheHangingYardTheFigureStartsWhereTheLastPieceToStartPutsIt) {
  HeadlessWorld w;
  w.loadScene("Hanging");
  w.step();
  // The two bows start first and send the figure to (0, -1); the clothes start after them.
  engine::Object& helper = w.obj("Helper");
  EXPECT_FLOAT_EQ(helper.position().x, 0.5f);
  EXPECT_FLOAT_EQ(helper.position().y, -0.5f);
  EXPECT_EQ(w.get<engine::Animator>("Helper/Figure").state, 2);
}

// The ironed piece on the board: a drag the child starts on its middle carries the board to
// the line at once; a press on its upper half (where its peg goes) is the piece's own press
// (its sound, picture 3, depth 0), and the next drag from its middle carries it as well.
TEST(ActivityScenes, InTheHangingYardTheIronedPieceTakesItsPressesAndOneDragCarriesIt) {
  for (const char* piece : {"Tshirt", "Dress"}) {
    for (bool pressedFirst : {false, true}) {
      SCOPED_TRACE(std::string(piece) + (pressedFirst ? ", pressed first" : ", dragged at once"));
      HeadlessWorld w;
      w.loadScene("Hanging");
      w.step(10);
      w.replay(std::string("drag @") + piece + " 0 -1.6 20\nwait 10\ndrag @Chay 0.3 -1.5 16\nwait 160\n");
      ASSERT_EQ(w.obj("Holder").childCount(), 1) << "the piece lies ironed on the board";
      engine::Object& held = *w.obj("Holder").child(0);
      const engine::Vec3 p = held.position();
      ASSERT_FLOAT_EQ(p.z, -6) << "ironed";
      if (pressedFirst) {
        const std::size_t pops = w.audio.countPlays("sounds/pop.ogg");
        w.clearLog();
        w.tap({p.x, p.y + 0.7f});
        EXPECT_EQ(w.audio.countPlays("sounds/pop.ogg"), pops + 1);
        EXPECT_EQ(w.log(), (std::vector<std::string>{"#################", "3"}));
        EXPECT_EQ(held.find<game::ChangeSprite>()->state, 3);
        EXPECT_FLOAT_EQ(held.position().z, 0);
        EXPECT_EQ(w.obj("Line").childCount(), 0);
      }
      w.drag({p.x, p.y}, {p.x, p.y + 3.0f}, 24);
      w.step(10);
      EXPECT_EQ(w.obj("Line").childCount(), 1);
      EXPECT_EQ(w.obj("Holder").childCount(), 0);
    }
  }
}
