// The Playground scene as a child plays it: it loads quietly, the sock wakes the lamp and
// glides home, the play button makes confetti at the end of its feedback, the helper zooms.
#include <gtest/gtest.h>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {
constexpr engine::Vec2 kSockHome{-1.7f, -1.6f}, kLamp{1.9f, -1.25f};
}

TEST(Playground, LoadsAndRunsWithoutADiagnosticLine) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(400);  // the hint hand has gone by now
  EXPECT_EQ(w.tryObj("Hint"), nullptr);
  EXPECT_FLOAT_EQ(w->mainCamera()->aspect, 1.6666666f);
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").fontSize, 35);  // 1280 px wide
  EXPECT_EQ(w.get<engine::Particles>("Machine/Bubbles").order, -1);
  for (auto& line : w.log()) ADD_FAILURE() << line;
}

TEST(Playground, TheSockWakesTheLampWhileTouchingAndGlidesHomeWhenLetGo) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  engine::Object& sock = w.obj("Sock");
  auto& lamp = w.get<engine::Animator>("Lamp");
  w.press({kSockHome.x + 0.2f, kSockHome.y});
  EXPECT_EQ(sock.find<engine::SpriteDrawing>()->layer, "Layer5");
  for (int k = 1; k <= 15; ++k)
    w.move({kSockHome.x + 0.2f + (kLamp.x - kSockHome.x) * k / 15.0f, kSockHome.y + (kLamp.y - kSockHome.y) * k / 15.0f});
  EXPECT_NEAR(sock.position().x, kLamp.x, 1e-4);  // carried with its press offset
  EXPECT_EQ(lamp.state, 1);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 1u);
  w.release({kLamp.x, kLamp.y});
  EXPECT_EQ(sock.find<engine::SpriteDrawing>()->layer, "Layer2");
  w.step(40);
  EXPECT_EQ(lamp.state, 0);
  EXPECT_FLOAT_EQ(sock.position().x, kSockHome.x);
  EXPECT_FLOAT_EQ(sock.position().y, kSockHome.y);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 1u);
}

TEST(Playground, ThePlayButtonMakesConfettiAtTheEndOfItsFeedback) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  auto& confetti = w.get<engine::Particles>("Confetti");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w.tap({5.6f, -2.0f});
    // Each 0.12 s half comes due at a frame's timed calls: 8 frames each.
    w.step(15);
    EXPECT_TRUE(confetti.particles().empty());
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), std::size_t(round));
    w.step();
    EXPECT_FALSE(confetti.particles().empty());
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), std::size_t(round + 1));
    EXPECT_FALSE(w.get<engine::Animator>("PlaySpot/PlayButton").enabled);  // the pulse stopped
    w.step(150);
  }
}

TEST(Playground, TheMagnifiersZoomTheHelperInAndOut) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  engine::Object& helper = w.obj("Corner/Helper");
  w.tap({-6.51f, -4.05f});
  w.step(60);
  EXPECT_EQ(helper.localScale(), (engine::Vec3{2, 2, 1}));
  EXPECT_LT(helper.position().y, -0.9f);
  w.tap({-4.89f, -4.05f});
  w.step(60);
  EXPECT_EQ(helper.localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_NEAR(helper.position().y, 0.9f, 0.05f);
}
