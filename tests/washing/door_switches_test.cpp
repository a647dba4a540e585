// The washing machine's door switches and the picture switch, played as a child plays them:
// taps through the world's pointer, and what the next frames draw.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/settings_store.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {
// The door and its button are two objects, as in the washing scene; the power button's
// Animator is the machine's running animation, lit (1) by its own Control.
const char* kMachine = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Door", "components": [
     {"type": "Sprite", "image": "art/washing/door-closed.svg"},
     {"type": "Animator", "clips": {"0": {"frames": ["art/washing/door-closed.svg"]},
                                    "1": {"frames": ["art/washing/door-open.svg"]}}},
     {"type": "Collider", "shape": "circle", "radius": 0.5},
     {"type": "ChangeAnimation", "state": 0}]},
  {"name": "DoorButton", "position": [0, 0, -1], "components": [
     {"type": "Collider", "shape": "circle", "radius": 0.5},
     {"type": "ClickButton", "change": "Door:ChangeAnimation", "animators": "Power:Animator"}]},
  {"name": "Power", "position": [4, 0, -1], "components": [
     {"type": "Sprite", "image": "art/washing/power-button-0.svg"},
     {"type": "Animator", "state": 0, "clips": {"0": {"frames": ["art/washing/power-button-0.svg"]},
                                                 "1": {"frames": ["art/washing/power-button-1.svg"]}}},
     {"type": "Collider", "shape": "circle", "radius": 0.5},
     {"type": "ChangeAnimators"},
     {"type": "Control", "operation": "changeAnimations", "argument": 7}]}]})";
constexpr engine::Vec2 kClosedSpot{0, 0}, kOpenSpot{1.32f, 0}, kPower{4, 0};

bool shows(HeadlessWorld& w, const std::string& picture) {
  auto all = w.pictures();
  return std::find(all.begin(), all.end(), picture) != all.end();
}
}  // namespace

TEST(DoorSwitches, ATapOpensTheDoorAndTheButtonFollowsItSoTheNextTapThereClosesIt) {
  HeadlessWorld w;
  w.loadText(kMachine);
  w.step();
  EXPECT_TRUE(shows(w, "art/washing/door-closed.svg"));

  w.tap(kClosedSpot);
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Door onClick:   False"}));
  w.step();
  EXPECT_TRUE(shows(w, "art/washing/door-open.svg"));
  EXPECT_FALSE(shows(w, "art/washing/door-closed.svg"));
  // The door's own contact area swings with it, so a load dropped on it meets the open door.
  EXPECT_FLOAT_EQ(w.get<engine::Collider>("Door").offset.x, 1.32f);

  w.tap(kClosedSpot);  // where the door was: the button has gone with it
  w.step();
  EXPECT_TRUE(shows(w, "art/washing/door-open.svg"));
  EXPECT_EQ(w.countLogged("Door onClick:   True"), 0u);

  w.tap(kOpenSpot);
  EXPECT_TRUE(w.logged("Door onClick:   True"));
  w.step();
  EXPECT_TRUE(shows(w, "art/washing/door-closed.svg"));
  EXPECT_FLOAT_EQ(w.get<engine::Collider>("Door").offset.x, 0);
  w.tap(kClosedSpot);  // and it is back where the closed door is
  w.step();
  EXPECT_TRUE(shows(w, "art/washing/door-open.svg"));
}

TEST(DoorSwitches, WhileTheMachineRunsATapOnTheDoorIsLoggedButLeavesItShut) {
  HeadlessWorld w;
  w.loadText(kMachine);
  w.step();
  w.tap(kPower);  // its Control lights the power button, whatever number it passes
  w.step();
  EXPECT_TRUE(shows(w, "art/washing/power-button-1.svg"));

  w.clearLog();
  w.tap(kClosedSpot);
  w.step(5);
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Door onClick:   False"}));
  EXPECT_TRUE(shows(w, "art/washing/door-closed.svg"));
  EXPECT_FLOAT_EQ(w.get<engine::Collider>("Door").offset.x, 0);
}

TEST(ChangeSprite, TheSoundButtonShowsThePictureOfTheChoiceFromTheNextFrame) {
  // The button's picture switch is written each frame by the button; a number beyond a
  // shorter list leaves the picture as it is.
  struct Case {
    const char* name;
    const char* sprites;
    const char* afterTap;
  };
  for (const Case& c : {Case{"both pictures", R"(["art/common/sound-on.svg", "art/common/sound-off.svg"])",
                             "art/common/sound-off.svg"},
                        Case{"only the first", R"(["art/common/sound-on.svg"])", "art/common/sound-on.svg"}}) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    w.loadText(std::string(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "SoundButton", "components": [
         {"type": "Sprite", "image": "art/common/bubble.svg"},
         {"type": "ChangeSprite", "sprites": )") + c.sprites + R"(},
         {"type": "Collider", "shape": "circle", "radius": 0.6},
         {"type": "OnOffAudio", "myS": "SoundButton:ChangeSprite"}]}]})");
    w.step();
    EXPECT_EQ(w.pictures(), (std::vector<std::string>{"art/common/sound-on.svg"}));
    w.tap({0, 0});
    w.step();
    EXPECT_EQ(w.pictures(), (std::vector<std::string>{c.afterTap}));
    EXPECT_EQ(w->settings().getInt("Sound", 0), 1);
  }
}

TEST(ChangeSprite, AStoredChoiceShowsWhenTheSceneStarts) {
  HeadlessWorld w;
  w->settings().setInt("Sound", 1);
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"prefab": "prefabs/sound-button.json"}]})");
  w.step(2);  // the switch comes before the button in the frame's order
  EXPECT_EQ(w.pictures(), (std::vector<std::string>{"art/common/sound-off.svg"}));
}
