// The grown-ups' gate before a link leaves the game, met as a child and a grown-up meet it:
// the terms screen's privacy link opens it over the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "shell/parental_gate.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

const std::string kPolicy = "https://games.kitestudio.example/privacy.html";

// Null once the gate has left the scene, so callers that read the code through it need an open
// gate first. The pointer is looked up afresh on each call.
game::ParentalGate* gateOf(HeadlessWorld& w) {
  engine::Object* g = w->linkGate().gateObject().get();
  return g ? g->find<game::ParentalGate>() : nullptr;
}

/// Taps keys 1 to 9 by number, as a finger would.
void tapKeys(HeadlessWorld& w, const std::vector<int>& numbers) {
  // Each key is found by its number in the object name and tapped at its own position, so the test
  // follows the layout of the card instead of fixed coordinates.
  for (int n : numbers) {
    engine::Vec3 p = w.obj("ParentalGate/Keys/Key" + std::to_string(n)).position();
    w.tap({p.x, p.y});
  }
}

/// A code that differs from the asked one in every place.
std::vector<int> wrongCode(const std::vector<int>& code) {
  // n % 9 + 1 moves each number to the next key and wraps at the end: 4 becomes 5 and 9 becomes 1.
  // The result is again a key from 1 to 9 and can't equal n, so {9, 4, 1} gives {1, 5, 2}.
  std::vector<int> out;
  for (int n : code) out.push_back(n % 9 + 1);
  return out;
}

// Leaves the world just after the tap: with the gate in use it is open and the link is held back,
// with the setting off the link has already gone out.
void openTheTermsLink(HeadlessWorld& w) {
  w.loadScene("Terms");
  w.step();
  engine::Vec3 link = w.obj("PrivacyLink").position();
  w.tap({link.x, link.y});
}

}  // namespace

// Each case starts in a fresh world with the gate open, performs one act and then compares the
// links sent, the gate and the clock. A closed gate does not mean a sent link: the close button, a
// tap beside the card and the back key close it with nothing sent.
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
         // A full wrong entry makes the gate ask for a new code, so the code is read from the gate
         // again for the second try.
         tapKeys(w, wrongCode(gateOf(w)->code));
         tapKeys(w, gateOf(w)->code);
       },
       true, false},
      {"two right numbers and a wrong one",
       [](HeadlessWorld& w) {
         // A copy, so that changing the last number leaves the gate's own code as asked.
         std::vector<int> c = gateOf(w)->code;
         // Two places still match and the third is off by one key: a code ending in 9 is typed
         // with a final 1. This shows that a partly right entry does not pass.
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
    // Checked before the act, so a link found later was let out by the act and not by the tap that
    // opened the gate.
    EXPECT_TRUE(w.device.links.empty()) << "nothing leaves before the gate is passed";
    EXPECT_EQ(w->timeScale(), 0);
    EXPECT_TRUE(w->soundPaused());

    c.act(w);
    w.step();
    EXPECT_EQ(w.device.links, c.opened ? std::vector<std::string>{kPolicy} : std::vector<std::string>{});
    EXPECT_EQ(w->linkGate().isOpen(), c.gateStays);
    // The gate's state and its object in the scene must agree: a closed gate leaves no object
    // behind to cover the scene.
    EXPECT_EQ(w->findPath("ParentalGate") != nullptr, c.gateStays);
    EXPECT_EQ(w->timeScale(), c.gateStays ? 0 : 1) << "closed, the game runs as before";
    EXPECT_EQ(w->soundPaused(), c.gateStays);
    // The back key would otherwise open the quit dialog on this screen, as it does when no gate is
    // open.
    EXPECT_FALSE(w.obj("DialogQuit").activeSelf()) << "the back key went to the gate only";
    EXPECT_EQ(w->sceneName(), "Terms");
  }
}

TEST(ParentalGate, AWrongCodeIsReplacedAndSaidSo) {
  HeadlessWorld w;
  openTheTermsLink(w);
  // The reference can be kept for the whole test because a wrong code leaves the gate open.
  game::ParentalGate& g = *gateOf(w);
  // Copied, because the third wrong key replaces the code in the gate while the test still needs
  // the old numbers.
  const std::vector<int> asked = g.code;
  // One key alone is not judged yet: the display shows the number followed by two blanks, for
  // example "5  _  _" when the first asked number is 4.
  tapKeys(w, {wrongCode(asked)[0]});
  EXPECT_EQ(g.entered->text, std::to_string(wrongCode(asked)[0]) + "  _  _");
  tapKeys(w, {wrongCode(asked)[1], wrongCode(asked)[2]});
  // The third key completes the entry. The miss is counted, the typed numbers are dropped and the
  // display returns to three blanks, ready for the next try.
  EXPECT_EQ(g.misses, 1);
  EXPECT_TRUE(g.typed.empty());
  EXPECT_EQ(g.entered->text, "_  _  _");
  EXPECT_EQ(g.note->text, "Not those. Try the new numbers.");
  // Built from the code as it stands after the miss, as number words joined by a comma and a
  // space. Text still showing the old code would fail here.
  std::string said;
  for (int n : g.code) said += (said.empty() ? "" : ", ") + std::string(game::numberWord(n));
  EXPECT_EQ(g.words->text, said);
}

TEST(ParentalGate, WithTheSettingOffALinkLeavesAtOnce) {
  HeadlessWorld w;
  // Set before the scene loads and the link is tapped, so it is in force when the link asks to
  // leave.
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
  // Both rounds run in one world, so the second also shows that a closed gate can be opened again.
  // Closing comes first: the single link expected at the end then belongs to the passed round, and
  // a link let out by closing would make two.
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
    // The dialog had stopped the clock before the gate opened, so the gate must restore 0 here and
    // not set 1, which it does over a running game.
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
  // Opened through the engine's device, since this scene is used for its screen text and dialog
  // and not for a link of its own.
  w->device().openLink(kPolicy);
  w.step();
  engine::DrawList list;
  w->drawList(list);
  // The list is in drawing order, so what comes after the card is painted over it. The card's
  // picture serves as the dividing point for the two loops below.
  auto card = std::find_if(list.items.begin(), list.items.end(), [](const engine::DrawItem& d) {
    return d.kind == engine::DrawItem::Kind::Sprite && d.sprite.image.path == "art/common/gate-card.svg";
  });
  ASSERT_NE(card, list.items.end());
  std::size_t texts = 0;
  // The flag adds 0 or 1 per item. At least one screen text must be found under the card, or the
  // loop after it would pass on a scene without such text.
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
  // The content folder is empty, so the gate has nothing to be built from. The scene itself comes
  // from the text below and loads regardless.
  testsupport::TempDir content;  // no prefabs at all
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Link", "components": [{"type": "Collider"}, {"type": "TermsOfUse", "url": "https://example.com/"}]}]})");
  w.step();
  w.tap({0, 0});
  w.step();
  // The failure keeps the link in and also leaves the clock running: a game stopped for a gate
  // that never appears could not be resumed by the child.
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
