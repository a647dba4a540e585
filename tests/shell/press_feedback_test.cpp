// Press feedback: the shrink-and-grow curve, the message at the end, lost clicks, the
// animator switch-off, the "Privacy" guard, game stop and removal.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "shell/press_feedback.h"
#include "support/headless_world.h"

using game::TweenPress2;
using testsupport::HeadlessWorld;

namespace {

/// Receives the button's message and logs the frame it came in.
class Receiver : public engine::Behaviour {
  LD_BEHAVIOUR(Receiver)
 public:
  void Ring() { engine::logLine("Ring at frame " + std::to_string(world().frameCount())); }
};
// The string is the name the scenes put in MessageCallback. A name that is not listed here, such
// as "Nope" in the table below, reaches no method of the receiver.
void Receiver::describe(engine::Describe<Receiver>& d) { d.op("Ring", &Receiver::Ring); }

// Built once, on the first call, and then shared by reference by every test here, so a test must
// not depend on a registry of its own. Camera, Collider and Animator appear in the scenes without
// being added here.
const engine::Registry& registry() {
  static engine::Registry r = [] {
    engine::Registry reg;
    reg.add<TweenPress2>();
    reg.add<Receiver>();
    return reg;
  }();
  return r;
}

// The arguments are pasted into the JSON as raw text, so their commas matter: buttonFields must
// not be empty, since a comma stands before it; buttonExtras has to end with a comma, and
// moreObjects has to begin with one.
std::string scene(const std::string& buttonFields, const std::string& buttonExtras = "",
                  const std::string& moreObjects = "") {
  return R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Bell", "components": [{"type": "Receiver"}]},
    {"name": "Button", "position": [2, 1, 0], "components": [
      {"type": "Collider", "size": [1.5, 1.5]}, )" +
         buttonExtras + R"(
      {"type": "TweenPress2", )" +
         buttonFields + R"(}]})" + moreObjects + R"(
  ]})";
}

// At 60 frames a second each half takes 0.25 × 60 = 15 frames, so the message is due 30 frames
// after the click. The frame counts in the tests below rest on this.
const char* kRinging = R"("EnableCallback": true, "OJCallback": "Bell", "MessageCallback": "Ring", "timeEff": 0.25)";
// Has to match the position of "Button" in scene(), or the taps miss its collider.
constexpr engine::Vec2 kButton{2, 1};

// Fast first, slow at the end: 0 gives 0, 0.5 gives 0.75, 1 gives 1. Halfway through the shrink
// the scale is therefore 1 - 0.2 × 0.75 = 0.85, not 0.9.
float easeOut(float p) { return 1 - (1 - p) * (1 - p); }

}  // namespace

TEST(TweenPress2, ShrinksThenGrowsWithQuadraticEaseOutAndKeepsDepthScale) {
  HeadlessWorld w(registry());
  w.loadText(scene(R"("timeEff": 0.5)"));
  engine::Object& b = w.obj("Button");
  w.press(kButton);
  w.release(kButton);  // the click starts the tween in this frame: progress 0
  const float half = 30;  // frames in 0.5 s
  // Checks before it steps, so k = 0 is the click frame itself and the loop leaves the world 30
  // frames after the click.
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE(k);
    float expected = 1 - 0.2f * easeOut(float(k) / half);
    EXPECT_NEAR(b.localScale().x, expected, 1e-4);
    EXPECT_NEAR(b.localScale().y, expected, 1e-4);
    EXPECT_FLOAT_EQ(b.localScale().z, 1);
    w.step();
  }
  // The grow half starts where the shrink stands when the second step comes due.
  float from = b.localScale().x;
  // Looser than the other checks because the shrink may stand at its last sampled frame rather
  // than at its end: 29/30 of the way gives 1 - 0.2 × (1 - 1/900), about 0.8002.
  EXPECT_NEAR(from, 0.8f, 1e-3);
  for (int k = 0; k <= 30; ++k) {
    SCOPED_TRACE(30 + k);
    float expected = from + (1 - from) * easeOut(float(k) / half);
    EXPECT_NEAR(b.localScale().x, expected, 1e-4);
    EXPECT_FLOAT_EQ(b.localScale().z, 1);
    // No step after the last sample, so the exact scale and the cleared flag below are read in the
    // very frame the grow ends, the 60th after the click.
    if (k < 30) w.step();
  }
  EXPECT_EQ(b.localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_FALSE(w.get<TweenPress2>("Button").pressing);
}

TEST(TweenPress2, MessageComesOnceAtTheEndAndASecondClickDuringTheFeedbackIsLost) {
  HeadlessWorld w(registry());
  w.loadText(scene(kRinging));
  w.press(kButton);
  w.release(kButton);
  const auto clickFrame = w->frameCount();
  auto& tp = w.get<TweenPress2>("Button");
  EXPECT_TRUE(tp.pressing);
  w.step(4);
  w.tap(kButton);  // during the shrink
  w.step(10);
  w.tap(kButton);  // during the grow
  w.step(2);
  EXPECT_TRUE(w.log().empty());
  EXPECT_TRUE(tp.pressing);
  w.step(30);
  // 2 × 0.25 s = 30 frames after the click, not restarted by the lost clicks.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Ring at frame " + std::to_string(clickFrame + 30)}));
  EXPECT_FALSE(tp.pressing);
  w.tap(kButton);  // idle again: a new feedback and a second message
  w.step(30);
  // The frame count is read after the steps, so the new message has to come in exactly the 30th
  // frame after this click.
  EXPECT_EQ(w.countLogged("Ring at frame " + std::to_string(w->frameCount())), 1u);
}

TEST(TweenPress2, MessageNeedsTheFlagAndGoesNowhereWithoutAReceiver) {
  struct Case {
    const char* name;
    std::string fields;
    std::size_t rings;
  };
  // Each case after the first changes one thing in kRinging: the flag, the receiver or the
  // operation name. A message that stays away then has a single cause.
  const Case cases[] = {
      {"sent", kRinging, 1},
      {"flag off: only animates", R"("EnableCallback": false, "OJCallback": "Bell", "MessageCallback": "Ring", "timeEff": 0.25)", 0},
      {"no receiver", R"("EnableCallback": true, "MessageCallback": "Ring", "timeEff": 0.25)", 0},
      {"unknown operation", R"("EnableCallback": true, "OJCallback": "Bell", "MessageCallback": "Nope", "timeEff": 0.25)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w(registry());
    w.loadText(scene(c.fields));
    w.tap(kButton);
    w.step(20);
    // Frame 20 is 5 of 15 frames into the grow: 0.8 + 0.2 × easeOut(1/3) is about 0.91, well clear
    // of the limit.
    EXPECT_LT(w.obj("Button").localScale().x, 0.99f);  // it animates in every case
    w.step(40);
    std::size_t rings = 0;
    // rfind from position 0 can match only at the start of the line, so this is a prefix test.
    // Together with the size check below it shows that nothing but rings was logged.
    for (auto& l : w.log()) rings += l.rfind("Ring at frame", 0) == 0;
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(w.log().size(), c.rings);  // and no diagnostic line
    EXPECT_EQ(w.obj("Button").localScale(), (engine::Vec3{1, 1, 1}));
  }
}

TEST(TweenPress2, DisableAnimatorStopsAPulsingButtonAndResetsItsPlacement) {
  const std::string pulse = R"({"type": "Animator", "clips": {"default": {"pulse": [0.2, 0.5], "swing": [15, 0.7]}}},)";
  for (bool disable : {true, false}) {
    SCOPED_TRACE(disable);
    HeadlessWorld w(registry());
    w.loadText(scene(std::string(R"("timeEff": 0.1, "DisableAnimator": )") + (disable ? "true" : "false"), pulse));
    engine::Object& b = w.obj("Button");
    // A scale and a tilt away from rest give the reset something to undo. Without DisableAnimator
    // both have to survive the click, which the else branch checks.
    b.setLocalScale({1.3f, 1.3f, 1});
    b.setLocalRotation(20);
    auto& anim = w.get<engine::Animator>("Button");
    w.step(7);
    float a = anim.visualScale();
    w.step(5);
    EXPECT_NE(anim.visualScale(), a);  // pulsing
    w.tap(kButton);
    w.step();
    if (disable) {
      EXPECT_FALSE(anim.enabled);
      EXPECT_FLOAT_EQ(anim.visualScale(), 1);  // the pulse stands at rest, not where it was
      EXPECT_FLOAT_EQ(anim.visualRotation(), 0);
      EXPECT_FLOAT_EQ(b.localRotation(), 0);
      // One frame into a shrink of 6 frames: 1 - 0.2 × easeOut(1/6) is about 0.94.
      EXPECT_LT(b.localScale().x, 1);  // shrinking from (1, 1, 1), not from 1.3
    } else {
      EXPECT_TRUE(anim.enabled);
      EXPECT_FLOAT_EQ(b.localRotation(), 20);
      EXPECT_GT(b.localScale().x, 1);
    }
    float still = anim.visualScale();
    // A single equal sample could be chance in a pulse, so a whole second is watched: the
    // switched-off animator must hold its value in every frame, the other has to leave it at least
    // once.
    bool changed = false;
    for (int i = 0; i < 60; ++i) {
      w.step();
      changed |= anim.visualScale() != still;
    }
    EXPECT_EQ(changed, !disable);
  }
}

TEST(TweenPress2, ClicksAreIgnoredWhileAPrivacyObjectIsActiveButPressStillRuns) {
  // An object without components is enough: the guard is met by the name and the active state
  // alone.
  const std::string privacy = R"(, {"name": "Privacy"})";
  HeadlessWorld w(registry());
  w.loadText(scene(kRinging, "", privacy));
  auto& tp = w.get<TweenPress2>("Button");
  w.tap(kButton);
  w.step(40);
  EXPECT_FALSE(tp.pressing);
  EXPECT_EQ(w.obj("Button").localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_TRUE(w.log().empty());

  w->sendMessage(w.obj("Button"), "Press");  // a direct call is not guarded
  EXPECT_TRUE(tp.pressing);
  // One frame more than the 30 of the feedback, as the direct call comes between frames and not
  // from a click within one.
  w.step(31);
  EXPECT_EQ(w.log().size(), 1u);

  w.obj("Privacy").setActive(false);  // an inactive "Privacy" does not count
  // Drops the line of the direct call, so that the count below belongs to the new click alone.
  w.clearLog();
  w.tap(kButton);
  EXPECT_TRUE(tp.pressing);
  w.step(31);
  EXPECT_EQ(w.log().size(), 1u);
}

TEST(TweenPress2, GameStopHaltsTheFeedbackAndRemovalDropsTheDueMessage) {
  {
    HeadlessWorld w(registry());
    w.loadText(scene(kRinging));
    w.tap(kButton);
    w.step(5);
    w->holdGameStop("test");
    // Taken in the middle of the shrink, at 1 - 0.2 × easeOut(5/15), about 0.89, where any running
    // frame would change it. That is why the comparison after 120 stopped frames can be exact.
    float held = w.obj("Button").localScale().x;
    w.step(120);
    EXPECT_EQ(w.obj("Button").localScale().x, held);
    EXPECT_TRUE(w.log().empty());
    w->releaseGameStop("test");
    w.step(24);  // 5 + 24 running frames after the click
    EXPECT_TRUE(w.log().empty());
    w.step();  // the 30th brings the message
    EXPECT_EQ(w.log().size(), 1u);
  }
  {
    HeadlessWorld w(registry());
    w.loadText(scene(kRinging));
    w.tap(kButton);
    w.step(20);
    // Removed in the grow half, 10 frames before the message is due. The 60 frames that follow run
    // well past that moment, so a message still pending would show in the log.
    w.obj("Button").remove();
    w.step(60);
    EXPECT_TRUE(w.log().empty());
  }
}

TEST(TweenPress2, ZeroDurationJumpsAndStillSendsTheMessageAfterTheTwoSteps) {
  HeadlessWorld w(registry());
  w.loadText(scene(R"("EnableCallback": true, "OJCallback": "Bell", "MessageCallback": "Ring", "timeEff": 0)"));
  w.press(kButton);
  w.release(kButton);
  // Shrunk and grown back within the click frame; the message follows one frame later.
  EXPECT_EQ(w.obj("Button").localScale(), (engine::Vec3{1, 1, 1}));
  // The flag outlasts the visible change: the scale is already back at 1, but the button counts as
  // pressed until the step that sends the message.
  EXPECT_TRUE(w.get<TweenPress2>("Button").pressing);
  w.step();
  EXPECT_EQ(w.log().size(), 1u);
  EXPECT_FALSE(w.get<TweenPress2>("Button").pressing);
}
