// Picture and animation switches, and the machine door's button.
#include <gtest/gtest.h>

#include "shared/picture_switch.h"
#include "support/headless_world.h"
#include "washing/door_switches.h"

using testsupport::HeadlessWorld;

namespace {
// The list has three pictures, so the numbers that can be shown are 0 to 2. The switch starts at 1
// while the Sprite names no image, so a first picture of cup-1 can only come from the switch.
const char* kSwitch = R"({"objects": [
  {"name": "S", "components": [{"type": "Sprite"}, {"type": "ChangeSprite", "state": 1,
     "sprites": ["art/washing/cup-0.svg", "art/washing/cup-1.svg", "art/washing/cup-2.svg"]}]}]})";

// Two animators matter here: the one on "Door" receives the door's state, while the one on
// "Machine" is read by the button to decide whether a press may toggle. "Door" has no position, so
// its circle of radius 0.5 starts around (0, 0).
const char* kDoor = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Machine", "components": [{"type": "Animator", "state": 0}]},
  {"name": "Door", "components": [{"type": "Animator"}, {"type": "Collider", "shape": "circle", "radius": 0.5},
     {"type": "ChangeAnimation"},
     {"type": "ClickButton", "change": "Door:ChangeAnimation", "animators": "Machine:Animator"}]}]})";
}  // namespace

TEST(ChangeSprite, ShowsTheLastValueFromItsNextFrameAndIgnoresNumbersOutsideTheList) {
  HeadlessWorld w;
  w.loadText(kSwitch);
  w.step();
  auto& draw = w.get<engine::SpriteDrawing>("S");
  auto& sw = w.get<game::ChangeSprite>("S");
  EXPECT_EQ(draw.sprite.path, "art/washing/cup-1.svg");
  sw.state = 0;
  sw.state = 2;  // several writes in a frame: the last counts
  // No frame has run since the writes, so the old picture still stands. A switch that acted on
  // assignment would fail here.
  EXPECT_EQ(draw.sprite.path, "art/washing/cup-1.svg");
  w.step();
  EXPECT_EQ(draw.sprite.path, "art/washing/cup-2.svg");
  // The values lie just below the list, just past its end and far past it. Each must leave the
  // last good picture, cup-2, in place.
  for (int bad : {-1, 3, 100}) {
    sw.state = bad;
    w.step();
    EXPECT_EQ(draw.sprite.path, "art/washing/cup-2.svg") << bad;
  }
}

TEST(ChangeAnimation, PassesStateAndMovesItsCircleForAnyOpenValue) {
  HeadlessWorld w;
  w.loadText(kDoor);
  w.step();
  auto& door = w.get<game::ChangeAnimation>("Door");
  auto& area = w.get<engine::Collider>("Door");
  auto& anim = w.get<engine::Animator>("Door");
  for (int s : {0, 1, 2, -4, 0}) {
    door.state = s;
    // ClickButton writes the state each frame too; keep it out of the way for this check.
    w.get<game::ClickButton>("Door").onClick = s != 0;
    // The direct call makes the effect visible without a step. Any value but 0 counts as open, so
    // -4 moves the circle to 1.32 just as 1 does, and the final 0 brings it back.
    door.changeState(s);
    EXPECT_EQ(anim.state, s);
    EXPECT_FLOAT_EQ(area.offset.x, s != 0 ? 1.32f : 0.0f) << s;
  }
}

TEST(ClickButton, PressTogglesUnlessTheMachineRunsAndLogsTheValueBefore) {
  HeadlessWorld w;
  w.loadText(kDoor);
  w.step();
  auto& btn = w.get<game::ClickButton>("Door");
  auto& area = w.get<engine::Collider>("Door");
  w.tap({0, 0});
  EXPECT_TRUE(btn.onClick);
  // The line shows the value from before the toggle, which is why it reads False although onClick
  // is already true.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Door onClick:   False"}));
  w.step();
  EXPECT_EQ(w.get<game::ChangeAnimation>("Door").state, 1);
  EXPECT_EQ(w.get<engine::Animator>("Door").state, 1);
  // While the machine's animation shows 1 the door stays as it is, but the press still logs
  // and moves the button's area to the door's next place.
  w.get<engine::Animator>("Machine").state = 1;
  w.clearLog();
  // The open door's circle is centred on x 1.32 with radius 0.5 and so ends at 0.82. A tap at the
  // origin would miss it.
  w.tap({1.32f, 0});
  EXPECT_TRUE(btn.onClick);
  EXPECT_TRUE(w.logged("Door onClick:   True"));
  w.get<engine::Animator>("Machine").state = 0;
  w.tap({1.32f, 0});
  EXPECT_FALSE(btn.onClick);
  w.step();
  EXPECT_EQ(w.get<game::ChangeAnimation>("Door").state, 0);
  EXPECT_FLOAT_EQ(area.offset.x, 0);
}

TEST(ChangeAnimators, SetsStateOneForAnyArgument) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [{"name": "A", "components": [{"type": "Animator", "state": 5}, {"type": "ChangeAnimators"}]}]})");
  w.step();
  for (int id : {0, 7, -2}) {
    // Starting each round from 9 keeps the 1 left by the round before from passing the check.
    w.get<engine::Animator>("A").state = 9;
    w->invoke(w.obj("A"), "changeAnimations", engine::OpArg::fromText(std::to_string(id)));
    EXPECT_EQ(w.get<engine::Animator>("A").state, 1) << id;
  }
}
