// The Playground scene as a child plays it, read from what its frames draw and what is heard:
// it loads quietly, the sock wakes the lamp and glides home, the play button makes confetti at
// the end of its feedback, the magnifiers zoom the helper.
#include <gtest/gtest.h>

#include <optional>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {
constexpr engine::Vec2 kSockHome{-1.7f, -1.6f}, kLamp{1.9f, -1.25f};
const std::string kSock = "art/lineup/sock-red.svg";

/// The first drawing of `picture` (its place back to front and where it is), or none.
struct Seen {
  std::size_t at;
  engine::SpriteItem item;
};
std::optional<Seen> seen(HeadlessWorld& w, const std::string& picture) {
  const engine::DrawList list = w.drawn();
  for (std::size_t i = 0; i < list.items.size(); ++i)
    if (list.items[i].kind == engine::DrawItem::Kind::Sprite && list.items[i].sprite.image.path == picture)
      return Seen{i, list.items[i].sprite};
  return std::nullopt;
}
std::size_t countDrawn(HeadlessWorld& w, const std::string& prefix) {
  std::size_t n = 0;
  for (auto& p : w.pictures()) n += p.rfind(prefix, 0) == 0;
  return n;
}
}  // namespace

TEST(Playground, LoadsAndRunsWithoutADiagnosticLine) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  EXPECT_GT(countDrawn(w, "art/common/hint-hand-"), 0u);
  w.step(400);  // the hint hand has gone by now
  EXPECT_EQ(countDrawn(w, "art/common/hint-hand-"), 0u);
  const engine::DrawList list = w.drawn();
  EXPECT_FLOAT_EQ(list.camera.aspect, 1.6666666f);
  std::optional<std::size_t> machine;
  std::size_t bubblesBehind = 0, bubblesInFront = 0;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const auto& it = list.items[i];
    if (it.kind == engine::DrawItem::Kind::Text) {
      if (it.text.screenSpace) {
        EXPECT_FLOAT_EQ(it.text.size, 35);  // 1280 px wide
      }
      continue;
    }
    const std::string& p = it.sprite.image.path;
    if (p.rfind("art/shell/loading-spin-", 0) == 0) machine = i;
    // The machine's bubbles rise from it, drawn behind it.
    if ((p == "art/common/bubble.svg" || p == "art/washing/foam-bubble.svg") && it.sprite.centre.x > 5)
      ++(machine ? bubblesInFront : bubblesBehind);
  }
  EXPECT_TRUE(machine);
  EXPECT_GT(bubblesBehind, 0u);
  EXPECT_EQ(bubblesInFront, 0u);
  for (auto& line : w.log()) ADD_FAILURE() << line;
}

TEST(Playground, TheSockWakesTheLampWhileTouchingAndGlidesHomeWhenLetGo) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  const std::size_t star = seen(w, "art/common/star.svg").value().at;
  EXPECT_LT(seen(w, kSock).value().at, star);
  w.press({kSockHome.x + 0.2f, kSockHome.y});
  EXPECT_GT(seen(w, kSock).value().at, star);  // carried over the scene's pieces
  for (int k = 1; k <= 15; ++k)
    w.move({kSockHome.x + 0.2f + (kLamp.x - kSockHome.x) * k / 15.0f, kSockHome.y + (kLamp.y - kSockHome.y) * k / 15.0f});
  EXPECT_NEAR(seen(w, kSock).value().item.centre.x, kLamp.x, 1e-4);  // carried with its press offset
  EXPECT_TRUE(seen(w, "art/playground/lamp-1.svg"));
  EXPECT_FALSE(seen(w, "art/playground/lamp-0.svg"));
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 1u);

  w.release({kLamp.x, kLamp.y});
  EXPECT_LT(seen(w, kSock).value().at, seen(w, "art/common/star.svg").value().at);
  w.step(40);
  EXPECT_TRUE(seen(w, "art/playground/lamp-0.svg"));
  EXPECT_FALSE(seen(w, "art/playground/lamp-1.svg"));
  const engine::Vec2 at = seen(w, kSock).value().item.centre;
  EXPECT_FLOAT_EQ(at.x, kSockHome.x);
  EXPECT_FLOAT_EQ(at.y, kSockHome.y);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 1u);  // gliding back over the lamp is quiet
}

TEST(Playground, ThePlayButtonMakesConfettiAtTheEndOfItsFeedback) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  const std::string button = "art/common/button-play.svg";
  const float pulsing = seen(w, button).value().item.size.x;
  w.step(20);
  EXPECT_NE(seen(w, button).value().item.size.x, pulsing);  // it pulses until pressed
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    w.tap({5.6f, -2.0f});
    // Each 0.12 s half comes due at a frame's timed calls: 8 frames each.
    w.step(15);
    EXPECT_EQ(countDrawn(w, "art/common/confetti-"), 0u);
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), std::size_t(round));
    w.step();
    EXPECT_GT(countDrawn(w, "art/common/confetti-"), 0u);
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), std::size_t(round + 1));
    const float still = seen(w, button).value().item.size.x;
    w.step(20);
    EXPECT_FLOAT_EQ(seen(w, button).value().item.size.x, still);  // the pulse stopped
    w.step(130);
    EXPECT_EQ(countDrawn(w, "art/common/confetti-"), 0u);  // the burst has fallen away
  }
}

TEST(Playground, TheMagnifiersZoomTheHelperInAndOut) {
  HeadlessWorld w;
  w.loadScene("Playground");
  w.step(2);
  auto helper = [&] {
    auto a = seen(w, "art/common/helper-1.svg"), b = seen(w, "art/common/helper-1b.svg");
    return a ? a->item : b.value().item;
  };
  const float width = helper().size.x;
  w.tap({-6.51f, -4.05f});
  w.step(60);
  EXPECT_FLOAT_EQ(helper().size.x, 2 * width);
  EXPECT_LT(helper().centre.y, -0.9f);
  w.tap({-4.89f, -4.05f});
  w.step(60);
  EXPECT_FLOAT_EQ(helper().size.x, width);
  EXPECT_NEAR(helper().centre.y, 0.9f, 0.05f);
}
