// The grown-ups' gate before a link leaves the game, met as a child and a grown-up meet it:
// the terms screen's privacy link opens it over the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>

#include "shell/parental_gate.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

const std::string kPolicy = "https://games.kitestudio.example/privacy.html";

game::ParentalGate* gateOf(HeadlessWorld& w) {
  engine::Object* g = w->linkGate().gateObject().get();
  return g ? g->find<game::ParentalGate>() : nullptr;
}

/// Taps keys 1 to 9 by number, as a finger would.
void tapKeys(HeadlessWorld& w, const std::vector<int>& numbers) {
  for (int n : numbers) {
    engine::Vec3 p = w.obj("ParentalGate/Keys/Key" + std::to_string(n)).position();
    w.tap({p.x, p.y});
  }
}

/// A code that differs from the asked one in every place.
std::vector<int> wrongCode(const std::vector<int>& code) {
  std::vector<int> out;
  for (int n : code) out.push_back(n % 9 + 1);
  return out;
}

void openTheTermsLink(HeadlessWorld& w) {
  w.loadScene("Terms");
  w.step();
  engine::Vec3 link = w.obj("PrivacyLink").position();
  w.tap({link.x, link.y});
}

}  // namespace

TEST(ParentalGate, OnlyTheWrittenCodeLetsTheLinkOut) {
  const struct {
    const char* what;
    std::function<void(HeadlessWorld&)> act;
    bool opened;    ///< the privacy page reached the device
    bool gateStays; ///< the gate is still over the scene
  } cases[] = {
      {"the code, tapped", [](HeadlessWorld& w) { tapKeys(w, gateOf(w)->code); }, true, false},
      {"a wrong code", [](HeadlessWorld& w) { tapKeys(w, wrongCode(gateOf(w)->code)); }, false, true},
      {"a wrong code, then the new one",
       [](HeadlessWorld& w) {
         tapKeys(w, wrongCode(gateOf(w)->code));
         tapKeys(w, gateOf(w)->code);
       },
       true, false},
      {"two right numbers and a wrong one",
       [](HeadlessWorld& w) {
         std::vector<int> c = gateOf(w)->code;
         c.back() = c.back() % 9 + 1;
         tapKeys(w, c);
       },
       false, true},
      {"the close button", [](HeadlessWorld& w) { w.tap({5.25f, 2.95f}); }, false, false},
      {"a tap beside the card", [](HeadlessWorld& w) { w.tap({0, -4.3f}); }, false, false},
      {"a tap on the card, off the keys", [](HeadlessWorld& w) { w.tap({-2.2f, -2.8f}); }, false, true},
      {"the back key", [](HeadlessWorld& w) { w.back(); }, false, false},
      {"nothing for a minute", [](HeadlessWorld& w) { w.step(3600); }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld w;
    openTheTermsLink(w);
    ASSERT_TRUE(w->linkGate().isOpen());
    ASSERT_NE(gateOf(w), nullptr);
    EXPECT_TRUE(w.device.links.empty()) << "nothing leaves before the gate is passed";
    EXPECT_EQ(w->timeScale(), 0);
    EXPECT_TRUE(w->soundPaused());

    c.act(w);
    w.step();
    EXPECT_EQ(w.device.links, c.opened ? std::vector<std::string>{kPolicy} : std::vector<std::string>{});
    EXPECT_EQ(w->linkGate().isOpen(), c.gateStays);
    EXPECT_EQ(w->findPath("ParentalGate") != nullptr, c.gateStays);
    EXPECT_EQ(w->timeScale(), c.gateStays ? 0 : 1) << "closed, the game runs as before";
    EXPECT_EQ(w->soundPaused(), c.gateStays);
    EXPECT_FALSE(w.obj("DialogQuit").activeSelf()) << "the back key went to the gate only";
    EXPECT_EQ(w->sceneName(), "Terms");
  }
}

TEST(ParentalGate, AWrongCodeIsReplacedAndSaidSo) {
  HeadlessWorld w;
  openTheTermsLink(w);
  game::ParentalGate& g = *gateOf(w);
  const std::vector<int> asked = g.code;
  tapKeys(w, {wrongCode(asked)[0]});
  EXPECT_EQ(g.entered->text, std::to_string(wrongCode(asked)[0]) + "  _  _  _");
  tapKeys(w, {wrongCode(asked)[1], wrongCode(asked)[2], wrongCode(asked)[3]});
  EXPECT_EQ(g.misses, 1);
  EXPECT_TRUE(g.typed.empty());
  EXPECT_EQ(g.entered->text, "_  _  _  _");
  EXPECT_EQ(g.note->text, "Not those. Try the new numbers.");
  std::string said;
  for (int n : g.code) said += (said.empty() ? "" : ", ") + std::string(game::numberWord(n));
  EXPECT_EQ(g.words->text, said);
}

TEST(ParentalGate, WithTheSettingOffALinkLeavesAtOnce) {
  HeadlessWorld w;
  w.deployment.set("parentalGate", false);
  openTheTermsLink(w);
  EXPECT_EQ(w.device.links, std::vector<std::string>{kPolicy});
  EXPECT_FALSE(w->linkGate().isOpen());
  EXPECT_EQ(w->findPath("ParentalGate"), nullptr);
  EXPECT_EQ(w->timeScale(), 1);
}

// The quit dialog's rate button opens the gate over a stopped game: closing or passing the
// gate leaves it stopped, with the dialog open.
TEST(ParentalGate, AGameStoppedBeforeStaysStopped) {
  HeadlessWorld w;
  w.loadScene("Terms");
  w.step();
  w.back();
  ASSERT_TRUE(w.obj("DialogQuit").activeSelf());
  for (bool pass : {false, true}) {
    SCOPED_TRACE(pass ? "passed" : "closed");
    w->sendMessage(w.obj("DialogQuit"), "MoreGame");
    ASSERT_TRUE(w->linkGate().isOpen());
    if (pass)
      ASSERT_TRUE(w.passGate());
    else
      w.back();
    w.step();
    EXPECT_FALSE(w->linkGate().isOpen());
    EXPECT_EQ(w->timeScale(), 0);
    EXPECT_TRUE(w->soundPaused());
    EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
  }
  EXPECT_EQ(w.device.links, std::vector<std::string>{"market://details?id=com.kitestudio.laundryday"});
}

TEST(ParentalGate, IsDrawnOverEverythingTheScreenTextsToo) {
  HeadlessWorld w;
  w.loadScene("Intro");  // its screen text and the quit dialog, opened
  w.step();
  w.back();
  w->device().openLink(kPolicy);
  w.step();
  engine::DrawList list;
  w->drawList(list);
  auto card = std::find_if(list.items.begin(), list.items.end(), [](const engine::DrawItem& d) {
    return d.kind == engine::DrawItem::Kind::Sprite && d.sprite.image.path == "art/common/gate-card.svg";
  });
  ASSERT_NE(card, list.items.end());
  std::size_t texts = 0;
  for (auto it = list.items.begin(); it != card; ++it) texts += it->text.screenSpace;
  EXPECT_GT(texts, 0u) << "the intro's screen text lies under the card";
  for (auto it = card; it != list.items.end(); ++it) {
    EXPECT_FALSE(it->text.screenSpace) << it->text.text;
    if (it->kind == engine::DrawItem::Kind::Sprite) {
      EXPECT_NE(it->sprite.image.path, "art/common/panel-small.svg") << "the quit dialog lies under the card";
    }
  }
}

TEST(ParentalGate, AGateThatCannotBeShownKeepsTheLinkClosed) {
  testsupport::TempDir content;  // no prefabs at all
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Link", "components": [{"type": "Collider"}, {"type": "TermsOfUse", "url": "https://example.com/"}]}]})");
  w.step();
  w.tap({0, 0});
  w.step();
  EXPECT_TRUE(w.device.links.empty());
  EXPECT_FALSE(w->linkGate().isOpen());
  EXPECT_EQ(w->timeScale(), 1);
  EXPECT_TRUE(w.loggedPart("parental gate: cannot be shown")) << ::testing::PrintToString(w.log());
}

TEST(ParentalGate, AReplayPassesItWithTheGateCommand) {
  HeadlessWorld w;
  w.loadScene("Terms");
  w.replay("wait 2\ngate\ntap @PrivacyLink\ngate\nwait 5\n");
  EXPECT_TRUE(w.logged("engine: replay line 2: no grown-ups' gate is open; command skipped"));
  EXPECT_EQ(w.device.links, std::vector<std::string>{kPolicy});
  EXPECT_FALSE(w->linkGate().isOpen());
  EXPECT_EQ(w->timeScale(), 1);
}


namespace {

/// Lets `seconds` pass in frames of a quarter second (the keypad's rest counts frame time),
/// then one of 1/60 s, the fixture's frame from then on again.
void waitSeconds(HeadlessWorld& w, float seconds) {
  for (int i = 0; i < int(seconds * 4); ++i) w->step(0.25f);
  w->step(1.0f / 60);
}

float keyAlpha(HeadlessWorld& w) { return w.get<engine::SpriteDrawing>("ParentalGate/Keys/Key5").tint.a; }
bool clockShown(HeadlessWorld& w) { return w.obj("ParentalGate/Rest").activeSelf(); }

}  // namespace

// Two wrong codes cost nothing; from the third on the keypad rests, longer each time. While
// it rests the keys are dim and the clock turns; taps there, the right code included, only
// start the rest again; once it is over the code asked for passes.
TEST(ParentalGate, TheKeypadRestsFromTheThirdWrongCodeLongerEachTime) {
  HeadlessWorld w;
  openTheTermsLink(w);
  game::ParentalGate& g = *gateOf(w);
  for (int i = 0; i < 2; ++i) tapKeys(w, wrongCode(g.code));
  EXPECT_FALSE(g.resting());
  EXPECT_FALSE(clockShown(w));
  EXPECT_EQ(keyAlpha(w), 1);

  const float rests[] = {5, 10, 20, 40, 60, 60};
  for (float seconds : rests) {
    SCOPED_TRACE(seconds);
    tapKeys(w, wrongCode(g.code));
    ASSERT_TRUE(g.resting());
    EXPECT_FLOAT_EQ(g.restLength, seconds);
    EXPECT_LT(keyAlpha(w), 0.5f);
    EXPECT_TRUE(clockShown(w));
    EXPECT_EQ(g.note->text, "Too many tries. Wait for the clock.");
    const std::vector<int> asked = g.code;
    waitSeconds(w, seconds / 2);
    EXPECT_NEAR(w.obj("ParentalGate/Rest/Hand").localRotation(), -180, 4) << "half the rest: half a turn";
    tapKeys(w, asked);  // the right code, too early
    EXPECT_TRUE(w.device.links.empty());
    EXPECT_EQ(g.code, asked);
    EXPECT_TRUE(g.typed.empty());
    EXPECT_NEAR(g.restLeft, seconds, 0.1f) << "the taps started the rest again";
    w.tap({2.95f + 0.67f, 0.04f + 0.67f});  // between the keys
    EXPECT_NEAR(g.restLeft, seconds, 0.05f);
    waitSeconds(w, seconds - 0.5f);
    EXPECT_TRUE(g.resting());
    waitSeconds(w, 0.5f);
    EXPECT_FALSE(g.resting());
    EXPECT_FALSE(clockShown(w));
    EXPECT_EQ(keyAlpha(w), 1);
  }
  tapKeys(w, g.code);
  w.step();
  EXPECT_EQ(w.device.links, std::vector<std::string>{kPolicy});
}

// A rest is never a trap: each way out works while the keypad rests, and a grown-up (the
// bot, the replay command "gate", the tests) passes by waiting it out.
TEST(ParentalGate, ARestingGateStillLeavesAndPasses) {
  const struct {
    const char* what;
    std::function<void(HeadlessWorld&)> act;
    bool opened;
  } cases[] = {
      {"the close button", [](HeadlessWorld& w) { w.tap({5.25f, 2.95f}); }, false},
      {"a tap beside the card", [](HeadlessWorld& w) { w.tap({0, -4.3f}); }, false},
      {"the back key", [](HeadlessWorld& w) { w.back(); }, false},
      {"a grown-up who waits", [](HeadlessWorld& w) { ASSERT_TRUE(w.passGate()); }, true},
      {"the replay command", [](HeadlessWorld& w) { w.replay("gate\nwait 2\n"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld w;
    openTheTermsLink(w);
    for (int i = 0; i < 3; ++i) tapKeys(w, wrongCode(gateOf(w)->code));
    ASSERT_TRUE(gateOf(w)->resting());
    c.act(w);
    w.step();
    EXPECT_EQ(w.device.links, c.opened ? std::vector<std::string>{kPolicy} : std::vector<std::string>{});
    EXPECT_FALSE(w->linkGate().isOpen());
    EXPECT_EQ(w->timeScale(), 1);
    EXPECT_FALSE(w->soundPaused());
  }
}

// A child who cannot read mashes the keypad: a store link (a promotion tile's) opens the gate,
// then 8000 taps land anywhere on the keypad's field, two a second on average (0.1 to 0.9 s
// apart), each of 100 runs from a seed of its own in a fresh world. One frame a tap, lasting
// the time to the next. The scene under the gate is only a camera: the gate takes every tap
// while it is open (IsDrawnOverEverythingTheScreenTextsToo), and Home's own frames would
// cost three times as much for nothing. Without the rest, 91 of these 100 runs passed.
TEST(ParentalGate, AMashOnTheKeypadNeverPassesIt) {
  int passed = 0, mostCodes = 0;
  for (int run = 0; run < 100; ++run) {
    HeadlessWorld w;
    w.loadText(R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]}]})");
    w.step(30);
    w->device().openLink("market://details?id=com.kitestudio.washday");
    w.step();
    ASSERT_TRUE(w->linkGate().isOpen());
    std::mt19937 rng(static_cast<std::uint32_t>(run));
    // The pale field around the keys, clear of the close button at its corner.
    std::uniform_real_distribution<float> x(1.0f, 4.9f), y(-2.4f, 2.3f), gap(0.1f, 0.9f);
    for (int tap = 0; tap < 8000 && w->linkGate().isOpen(); ++tap) {
      const engine::Vec2 at{x(rng), y(rng)};
      w.queue(engine::InputEvent::Kind::PointerDown, at);
      w.queue(engine::InputEvent::Kind::PointerUp, at);
      w->step(gap(rng));
    }
    ASSERT_TRUE(w->linkGate().isOpen() || !w.device.links.empty()) << "run " << run << ": the mash closed the gate";
    passed += !w.device.links.empty();
    if (game::ParentalGate* g = gateOf(w)) mostCodes = std::max(mostCodes, g->misses);
  }
  EXPECT_EQ(passed, 0);
  // The keypad never woke: no codes past the one that started the first rest.
  EXPECT_EQ(mostCodes, game::ParentalGate::kFreeMisses + 1);
}
