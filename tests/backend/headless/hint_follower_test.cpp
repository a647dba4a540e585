// The hint bot's eyes and hands: what it reads from the hand's round, that it does what the
// hint shows (a tap, a drag to the place), and where it stops because the hint does not say
// enough, with what was missing.
#include "backend/headless/hint_follower.h"

#include <gtest/gtest.h>

#include "hanging/move_clothes_in_line.h"
#include "support/headless_world.h"

using engine::Vec2;
using engine::headless::HintFollower;
using testsupport::HeadlessWorld;

namespace {

constexpr int kSecond = 60;  // headless frames

HintFollower follower() {
  HintFollower bot({"art/common/hint-glow.svg", "art/common/hint-finger.svg"});
  bot.whereNow = [] { return std::string("the test scene"); };
  return bot;
}

/// Runs the bot for `seconds` (or until it stops).
void follow(HeadlessWorld& w, HintFollower& bot, int seconds) {
  for (int f = 0; f < seconds * kSecond && bot.problem().empty(); ++f) {
    bot.beforeFrame(w.world());
    w.step();
  }
}

}  // namespace

TEST(HintFollower, ReadsATapOrWhereTheHandCarries) {
  const Vec2 glow{100, 100};
  const struct {
    const char* what;
    std::vector<Vec2> hand;
    bool drag;
    Vec2 to;
  } cases[] = {
      {"a hand that stays", {{110, 140}, {110, 140}}, false, {}},
      {"a hand that dips", {{110, 140}, {110, 132}, {110, 128}, {110, 140}}, false, {}},
      // Out and back again: the way out is the object's way, from the glow's middle.
      {"a hand that carries", {{110, 140}, {200, 140}, {400, 90}, {410, 90}, {410, 90}, {110, 140}}, true, {400, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HintFollower::Reading r = HintFollower::read(glow, c.hand, 38);
    EXPECT_EQ(r.drag, c.drag);
    EXPECT_EQ(r.from.x, glow.x);
    EXPECT_EQ(r.from.y, glow.y);
    if (c.drag) {
      EXPECT_EQ(r.to.x, c.to.x);
      EXPECT_EQ(r.to.y, c.to.y);
    }
  }
}

// The line-up's first hints are drags onto the pieces' spots: the bot, which sees only the
// glow and the hand, puts the pieces there.
TEST(HintFollower, DragsWhereTheHandCarriesAndTapsWhatItPresses) {
  HeadlessWorld w;
  w.loadScene("Start");
  w.loadScene("LineUp");
  HintFollower bot = follower();
  follow(w, bot, 30);
  EXPECT_EQ(bot.problem(), "");
  EXPECT_GE(bot.actions(), 2);
  for (const char* piece : {"Bib", "Hat"}) {
    SCOPED_TRACE(piece);
    EXPECT_TRUE(w.get<game::MoveClothesInLine>(piece).touchedTarget) << "not dropped on its spot";
  }
}

TEST(HintFollower, StopsWhereTheHintDoesNotSayEnoughAndSaysWhatIsMissing) {
  const std::string scene = R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
    {"name": "Tip", "position": [-3, 0, 0], "children": [
      {"name": "Close", "components": [{"type": "Collider", "shape": "circle", "radius": 0.6}, {"type": "CancelButton"}]}]},
    {"name": "Door", "position": [3, 0, 0], "components": [{"type": "Collider", "size": [2, 2]}]},
    {"name": "NextStepHint", "components": [{"type": "NextStepHint", "glow": "NextStepHint/Glow:Sprite", %HAND%
       "idleSeconds": 1, "quietSeconds": 0.5, "handOffset": [0.05, -0.5, 0], "steps": [%STEPS%]}],
     "children": [{"prefab": "prefabs/hint-glow.json"}%HANDOBJECT%]}]})";
  const std::string withHand = R"("hand": "NextStepHint/Hand:Sprite",)";
  const struct {
    const char* what;
    std::string hand, steps;
    int actions;
    const char* problem;
  } cases[] = {
      // The cross is tapped and the tip goes; then nothing more is hinted.
      {"a tap, then nothing", withHand, R"({"hint": "Tip/Close", "when": [{"active": "Tip", "is": true}]})", 1,
       "in the test scene: no hint showed for 20 s"},
      {"no hint at all", withHand, "", 0, "no hint showed for 20 s"},
      {"a glow without its hand", "", R"({"hint": "Door", "when": []})", 0, "showed no hand"},
      {"a hint that changes nothing", withHand, R"({"hint": "Door", "when": []})", 3,
       "the hint showed a tap at (870, 384) again after it had been done 3 times: doing what it shows changes nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = scene;
    text.replace(text.find("%HAND%"), 6, c.hand);
    text.replace(text.find("%HANDOBJECT%"), 12, c.hand.empty() ? "" : R"(, {"prefab": "prefabs/hint-hand.json"})");
    text.replace(text.find("%STEPS%"), 7, c.steps);
    HeadlessWorld w;
    w.loadText(text);
    HintFollower bot = follower();
    bot.patienceSeconds = 20;
    follow(w, bot, 60);
    EXPECT_EQ(bot.actions(), c.actions);
    EXPECT_NE(bot.problem().find(c.problem), std::string::npos) << bot.problem();
    if (c.actions == 1) {
      EXPECT_EQ(w.tryObj("Tip"), nullptr) << "the tap missed the cross";
    }
  }
}
