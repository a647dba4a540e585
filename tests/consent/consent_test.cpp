// The terms screen and popups, the privacy frame and popup, and the privacy button, with the
// game's own scene and prefabs where they exist.
#include <gtest/gtest.h>

#include <string>

#include "consent/privacy.h"
#include "consent/terms.h"
#include "promo/load_remote_policy.h"
#include "services/test_connect.h"
#include "support/headless_world.h"

using game::LoadRemotePolicy;
using testsupport::HeadlessWorld;
using testsupport::TempDir;

namespace {

const char* kCamera = R"({"name": "Main Camera", "position": [0, 0, -10],
  "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]})";

std::string scene(const std::string& objects) {
  return std::string(R"({"objects": [)") + kCamera + "," + objects + "]}";
}

/// Where to tap an object: its position in the view plane.
engine::Vec2 spot(HeadlessWorld& w, const std::string& path) {
  engine::Vec3 p = w.obj(path).position();
  return {p.x, p.y};
}

/// The world went to scene `name` (or tried to: a scene the content does not have yet).
bool switchedTo(HeadlessWorld& w, const std::string& name) {
  if (w->sceneName() == name) return true;
  const std::string tried = "engine: cannot switch to scene \"" + name + "\"";
  for (const std::string& line : w.log())
    if (line.rfind(tried, 0) == 0) return true;
  return false;
}

int stored(HeadlessWorld& w, const char* key) { return w.settings->getInt(key, -100); }

// The start of a run: the start-up check shows the first-start object, which leads to the
// terms screen; the music object comes with the first scene.
const char* kStart = R"(
  {"prefab": "prefabs/music.json"},
  {"name": "Start", "components": [{"type": "CheckRun", "intro": "FirstStart"}]},
  {"name": "FirstStart", "active": false,
   "components": [{"type": "WaitingControl", "time": 0, "nameScene": "Terms"}]})";

}  // namespace

// ---- The terms screen ----

TEST(TermsScreen, FreshInstallShowsTheTermsWithMusicAndAcceptingIsRememberedForTheNextRun) {
  TempDir dir;
  HeadlessWorld w;
  w.useSettingsFile(dir.file("settings.json"));
  w.loadText(scene(kStart), "Start");
  w.step(3);
  ASSERT_EQ(w->sceneName(), "Terms");
  EXPECT_EQ(w.audio.countPlays("sounds/music-home.ogg"), 2u);  // source, then the frame logic
  EXPECT_TRUE(w.obj("Music").find<engine::SoundSource>()->isPlaying());

  w.tap(spot(w, "Accept"));
  ASSERT_TRUE(w.passGate());
  EXPECT_EQ(stored(w, "CheckTermsOfUse"), 1);
  EXPECT_TRUE(switchedTo(w, "Intro"));

  w.useSettingsFile(dir.file("settings.json"));  // a new run on the same file
  w.loadText(scene(kStart), "Start");
  w.step(3);
  EXPECT_EQ(w->sceneName(), "Start");
  EXPECT_TRUE(w.obj("Start").activeSelf());
  EXPECT_FALSE(w.obj("FirstStart").activeSelf());
}

TEST(TermsScreen, ButtonsActOnlyWhenClicked) {
  HeadlessWorld w;
  w.loadScene("Terms");
  w.step();
  const engine::Vec2 link = spot(w, "PrivacyLink");
  const engine::Vec2 accept = spot(w, "Accept");

  // Pressed on a button and released elsewhere: nothing.
  w.press(link);
  w.release({0, 3});
  w.press(accept);
  w.release({0, 3});
  EXPECT_TRUE(w.device.links.empty());
  EXPECT_FALSE(switchedTo(w, "Intro"));
  EXPECT_FALSE(w.settings->has("CheckTermsOfUse"));

  w.tap(link);
  EXPECT_TRUE(w.device.links.empty()) << "the grown-ups' gate comes first";
  ASSERT_TRUE(w.passGate());
  EXPECT_EQ(w.device.links, std::vector<std::string>{w.deployment.text("privacyPolicyUrl")});
  EXPECT_FALSE(w.settings->has("CheckTermsOfUse"));  // reading the policy is not accepting
  EXPECT_EQ(w.audio.countPlays("sounds/click.wav"), 3u);  // every press answers with a click
}

TEST(TermsScreen, TheGrownUpsPathPlaysTheTermsPopupsInTheBackKeysOrder) {
  HeadlessWorld w;
  w.loadScene("Start");  // the service object comes first, as in a run
  for (int i = 0; i < 120 && w->sceneName() != "Terms"; ++i) w.step();
  ASSERT_EQ(w->sceneName(), "Terms");
  w.step(5);
  auto open = [&](const char* p) { return w.obj(std::string("TermsPopups/") + p).activeInScene(); };
  // The adverts note of the remote policy (on unless the start line says off) greets the
  // grown-up; the back key closes it.
  ASSERT_TRUE(open("TermOfUse2"));
  w.back();
  EXPECT_FALSE(open("TermOfUse2"));
  // The rules in short, and from there all the terms, each over the one before.
  w.tap(spot(w, "RulesLink"));
  ASSERT_TRUE(open("xmlTems"));
  w.tap(spot(w, "TermsPopups/xmlTems/AllTerms"));
  ASSERT_TRUE(open("TermOfUse1"));
  engine::DrawList list;
  w->drawList(list);
  std::vector<std::string> titles;
  for (auto& item : list.items)
    if (item.kind == engine::DrawItem::Kind::Text && (item.text.text == "Terms of use" || item.text.text == "The rules in short"))
      titles.push_back(item.text.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"The rules in short", "Terms of use"}));
  // Back: all the terms, then the rules, then the quit dialog.
  w.back();
  EXPECT_FALSE(open("TermOfUse1"));
  EXPECT_TRUE(open("xmlTems"));
  w.back();
  EXPECT_FALSE(open("xmlTems"));
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  w.back();
  EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
  w.back();
  // The terms' own OK agrees and goes on to "Ready to play?".
  w.tap(spot(w, "RulesLink"));
  w.tap(spot(w, "TermsPopups/xmlTems/AllTerms"));
  w.tap(spot(w, "TermsPopups/TermOfUse1/OK"));
  ASSERT_TRUE(w.passGate());
  w.step();
  EXPECT_EQ(stored(w, "CheckTermsOfUse"), 1);
  EXPECT_EQ(w->sceneName(), "HomeLoading");
}

// The terms are a grown-up's answer. With the gate on, the accept button and the terms' own
// OK open the grown-ups' gate: only passing it stores "CheckTermsOfUse" and goes on; closing
// it leaves the terms unanswered on the screen. With the gate off, one tap accepts.
TEST(TermsScreen, AcceptingPassesTheGrownUpsGateFirst) {
  struct Route {
    const char* button;
    const char* next;
  };
  const Route routes[] = {{"Accept", "Intro"}, {"TermsPopups/TermOfUse1/OK", "HomeLoading"}};
  for (const Route& r : routes) {
    for (const char* how : {"gate closed", "gate passed", "gate off"}) {
      SCOPED_TRACE(std::string(r.button) + ", " + how);
      HeadlessWorld w;
      if (std::string(how) == "gate off") w.deployment.set("parentalGate", false);
      w.loadScene("Terms");
      w.step();
      w.obj("TermsPopups/TermOfUse2").setActive(false);
      if (std::string(r.button) != "Accept") w.obj("TermsPopups/TermOfUse1").setActive(true);
      w.step();
      w.tap(spot(w, r.button));
      if (std::string(how) == "gate off") {
        EXPECT_FALSE(w->linkGate().isOpen());
      } else {
        ASSERT_TRUE(w->linkGate().isOpen());
        EXPECT_FALSE(w.settings->has("CheckTermsOfUse")) << "stored before the gate";
        if (std::string(how) == "gate closed") {
          w.back();
          w.step(60);
          EXPECT_FALSE(w.settings->has("CheckTermsOfUse"));
          EXPECT_EQ(w->sceneName(), "Terms");
          EXPECT_EQ(w->timeScale(), 1);
          continue;
        }
        ASSERT_TRUE(w.passGate());
      }
      w.step();
      EXPECT_EQ(stored(w, "CheckTermsOfUse"), 1);
      EXPECT_TRUE(switchedTo(w, r.next));
    }
  }
}

// Each terms popup lies centred on the view, and its card hides the terms screen's own
// buttons: none of them ("I agree" the largest) peeks out beside it.
TEST(TermsScreen, EachPopupIsCentredAndItsCardCoversTheScreensButtons) {
  struct Box {
    float left, right, bottom, top;
  };
  auto drawn = [](engine::Object& o, float inset) {
    const auto* d = o.find<engine::SpriteDrawing>();
    const engine::Vec2 b = d->boundsSize();
    const engine::Vec3 p = o.position();
    return Box{p.x - b.x * (0.5f - inset), p.x + b.x * (0.5f - inset), p.y - b.y * (0.5f - inset),
               p.y + b.y * (0.5f - inset)};
  };
  HeadlessWorld w;
  w.loadScene("Terms");
  w.step();
  for (const char* popup : {"TermOfUse2", "xmlTems", "TermOfUse1"}) {
    SCOPED_TRACE(popup);
    // The card's outline lies 3.5 % of the picture inside its edges (art/consent/popup-card.svg).
    const Box card = drawn(w.obj(std::string("TermsPopups/") + popup + "/Card"), 0.035f);
    EXPECT_NEAR((card.left + card.right) / 2, 0, 1e-3) << "off-centre";
    EXPECT_NEAR((card.bottom + card.top) / 2, 0, 0.3) << "off-centre";
    for (const char* button : {"Accept", "PrivacyLink", "RulesLink"}) {
      const Box b = drawn(w.obj(button), 0);
      EXPECT_TRUE(b.left >= card.left && b.right <= card.right && b.bottom >= card.bottom && b.top <= card.top)
          << button << " peeks out beside the card";
    }
  }
}

// ---- The terms popups ----

class TermsPopups : public ::testing::Test {
 protected:
  void SetUp() override {
    // The popups' own one tap: the grown-ups' gate before links has tests of its own.
    w.deployment.set("parentalGate", false);
    w.loadText(scene(R"({"prefab": "prefabs/terms-popups.json", "position": [0, 0, -6]},
                        {"name": "Behind", "position": [0, 0, 0],
                         "components": [{"type": "Collider", "size": [20, 20]},
                                        {"type": "TermsOfUse", "ok": false, "url": "https://behind.example/"}]})"));
    w.obj("TermsPopups/TermOfUse1").setActive(true);  // the popups start hidden
    w.step();
  }
  engine::Vec2 at(const std::string& path) { return spot(w, path); }
  HeadlessWorld w;
};

TEST_F(TermsPopups, ControlsReachTheOperations) {
  w.tap(at("TermsPopups/TermOfUse1/PolicyLink"));
  EXPECT_EQ(w.device.links, std::vector<std::string>{w.deployment.text("privacyPolicyUrl")});

  w.tap(at("TermsPopups/TermOfUse1/OK"));
  EXPECT_EQ(stored(w, "CheckTermsOfUse"), 1);
  EXPECT_TRUE(switchedTo(w, "HomeLoading"));
}

TEST_F(TermsPopups, CloseHidesDestroyRemovesAndTheVeilKeepsTapsFromTheScene) {
  w.tap({0, -2.2f});  // on the card, on no button
  EXPECT_TRUE(w.obj("TermsPopups/TermOfUse1").activeSelf());
  w.tap({-7, -4});  // outside the card, over the scene's own button: it closes the popup
  EXPECT_TRUE(w.device.links.empty());
  EXPECT_FALSE(w.obj("TermsPopups/TermOfUse1").activeSelf());

  w.obj("TermsPopups/TermOfUse1").setActive(true);
  w.tap(at("TermsPopups/TermOfUse1/Close"));
  EXPECT_FALSE(w.obj("TermsPopups/TermOfUse1").activeSelf());

  w.obj("TermsPopups/TermOfUse2").setActive(true);
  w.tap(at("TermsPopups/TermOfUse2/GotIt"));
  EXPECT_EQ(w->findPath("TermsPopups/TermOfUse2"), nullptr);

  w.tap({-7, -4});  // nothing open: the scene gets the tap again
  EXPECT_EQ(w.device.links, std::vector<std::string>{"https://behind.example/"});
}

TEST_F(TermsPopups, OpenLinkHomeOpensNothingForAnotherPage) {
  auto& popup = w.get<game::TermOfUse>("TermsPopups/TermOfUse1");
  popup.page = static_cast<game::NPT>(1);
  popup.OpenLinkHome();
  EXPECT_TRUE(w.device.links.empty());
  popup.page = game::NPT::OZON;
  popup.OpenLinkHome();
  EXPECT_EQ(w.device.links.size(), 1u);
}

TEST(TermsPopupsBackKey, ClosesTheSecondThenTheFirstThenTheRules) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera"}, {"type": "FullScreen"}]},
    {"prefab": "prefabs/terms-popups.json", "position": [0, 0, -6]}]})");
  for (const char* p : {"TermsPopups/xmlTems", "TermsPopups/TermOfUse1", "TermsPopups/TermOfUse2"}) w.obj(p).setActive(true);
  w.step();
  const char* order[] = {"TermsPopups/TermOfUse2", "TermsPopups/TermOfUse1", "TermsPopups/xmlTems"};
  for (int press = 0; press < 3; ++press) {
    w.back();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.obj(order[k]).activeSelf(), k > press) << "press " << press << " " << order[k];
  }
}

// ---- The privacy frame and popup ----

TEST(PrivacyFrame, DismissedStaysDismissedInTheNextSceneAndTheNextRun) {
  TempDir dir;
  HeadlessWorld w;
  w.useSettingsFile(dir.file("settings.json"));
  const std::string corner = scene(R"({"prefab": "prefabs/privacy.json", "position": [0, 0, -3]})");
  w.loadText(corner);
  w.step();
  ASSERT_TRUE(w.obj("PrivacyCorner/PrivacyFrame").activeSelf());

  w.tap(spot(w, "PrivacyCorner/PrivacyFrame/Close"));
  EXPECT_FALSE(w.obj("PrivacyCorner/PrivacyFrame").activeSelf());
  EXPECT_EQ(stored(w, "PrivacyFrame"), 1);

  w.loadText(corner, "Next");
  w.step();
  EXPECT_FALSE(w.obj("PrivacyCorner/PrivacyFrame").activeSelf());

  w.useSettingsFile(dir.file("settings.json"));
  w.loadText(corner);
  w.step();
  EXPECT_FALSE(w.obj("PrivacyCorner/PrivacyFrame").activeSelf());
}

TEST(PrivacyFrame, TriggerButtonsCases) {
  struct Case {
    int but;
    bool popupOpen, frameShown;
    int storedFrame;  // -100: not stored
  };
  const Case cases[] = {{0, true, true, -100}, {1, false, false, 1}, {2, false, true, -100},
                        {3, false, true, -100}, {-1, false, true, -100}};
  for (const Case& c : cases) {
    HeadlessWorld w;
    w.loadText(scene(R"({"prefab": "prefabs/privacy.json"})"));
    w.step();
    auto& manager = w.get<game::PrivacyManager>("PrivacyCorner");
    if (c.but == 2) manager.TriggerButtons(0);  // something to close
    manager.TriggerButtons(c.but);
    EXPECT_EQ(w.obj("PrivacyCorner/Privacy").activeSelf(), c.popupOpen) << c.but;
    EXPECT_EQ(w.obj("PrivacyCorner/PrivacyFrame").activeSelf(), c.frameShown) << c.but;
    EXPECT_EQ(stored(w, "PrivacyFrame"), c.storedFrame) << c.but;
  }
}

TEST(PrivacyPopup, OpenedFromTheFrameOrByMessageClosedByItsCross) {
  HeadlessWorld w;
  w.loadText(scene(R"({"prefab": "prefabs/privacy.json", "position": [0, 0, -3]})"));
  w.step();
  EXPECT_FALSE(w->find("Privacy"));
  w.tap(spot(w, "PrivacyCorner/PrivacyFrame/Shield"));
  ASSERT_TRUE(w->find("Privacy"));
  w.tap(spot(w, "PrivacyCorner/Privacy/PolicyLink"));
  ASSERT_TRUE(w.passGate());
  EXPECT_EQ(w.device.links, std::vector<std::string>{w.deployment.text("privacyPolicyUrl")});
  w.tap(spot(w, "PrivacyCorner/Privacy/Close"));
  EXPECT_FALSE(w->find("Privacy"));

  w->sendMessage(w.obj("PrivacyCorner"), "ShowPopup");
  EXPECT_TRUE(w->find("Privacy"));
}

// ---- The privacy button ----

class PrivacyButton : public ::testing::Test {
 protected:
  // The service object probes nothing here: the test sets Connected itself.
  void load(const std::string& extra = "") {
    w.loadText(scene(R"({"name": "LoadAdsApp",
                         "components": [{"type": "TestConnect", "Tested": true}, {"type": "LoadRemotePolicy"}]},
                        {"prefab": "prefabs/privacy.json", "position": [0, 0, -3]})" +
                     extra));
  }
  game::TestConnect& probe() { return w.get<game::TestConnect>("LoadAdsApp"); }
  LoadRemotePolicy& policy() { return w.get<LoadRemotePolicy>("LoadAdsApp"); }
  bool shown() { return w.obj("PrivacyCorner/BtPrivacy").activeSelf(); }
  HeadlessWorld w;
};

TEST_F(PrivacyButton, ShownExactlyWhileAProbeSucceededAndTheLineSaidOn) {
  load();
  w.step();
  EXPECT_FALSE(shown());  // first run: no line yet, no probe yet

  policy().BtPrivacyShow = LoadRemotePolicy::ParentsControl::On;
  w.step();
  EXPECT_FALSE(shown());  // the line alone is not enough

  probe().Connected = true;
  w.step();
  EXPECT_TRUE(shown());

  policy().BtPrivacyShow = LoadRemotePolicy::ParentsControl::Off;
  w.step();
  EXPECT_FALSE(shown());

  policy().BtPrivacyShow = LoadRemotePolicy::ParentsControl::On;
  w.step();
  ASSERT_TRUE(shown());
  probe().Connected = false;  // the probe failed
  w.step();
  EXPECT_FALSE(shown());
}

TEST_F(PrivacyButton, VanishesInTheFrameTheDeviceReportsNoNetwork) {
  load();
  policy().BtPrivacyShow = LoadRemotePolicy::ParentsControl::On;
  probe().Connected = true;
  w.step();
  ASSERT_TRUE(shown());
  w.device.reachable = false;
  w.step();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(probe().Connected);
  w.device.reachable = true;  // back online: the next successful probe brings it back
  w.step();
  EXPECT_FALSE(shown());
  probe().Connected = true;
  w.step();
  EXPECT_TRUE(shown());
}

TEST_F(PrivacyButton, SceneStartPopupFollowsThePolicySwitchOnce) {
  const std::string popups = R"(,
    {"name": "Policy", "components": [{"type": "RemoteControlPolicy", "BtPrivacy": "Button",
      "PopUpPolicy_destroy": "AtStart", "PopUpPolicy2_dontDestroy": "OnRequest"}]},
    {"name": "Button"}, {"name": "AtStart", "active": false}, {"name": "OnRequest", "active": false})";
  load(popups);
  EXPECT_TRUE(w.obj("AtStart").activeSelf());  // policy switch On until a line says otherwise
  EXPECT_FALSE(w.obj("Button").activeSelf());
  policy().PolicyShow = LoadRemotePolicy::PolicyControl::Off;
  w.step(3);
  EXPECT_TRUE(w.obj("AtStart").activeSelf());  // decided at creation only
  EXPECT_FALSE(w.obj("OnRequest").activeSelf());
  w->sendMessage(w.obj("Policy"), "ShowPopup");
  EXPECT_TRUE(w.obj("OnRequest").activeSelf());

  load(popups);  // the next scene takes the switch as it is now
  EXPECT_FALSE(w.obj("AtStart").activeSelf());
}

TEST(PrivacyButtonWithoutService, KeepsTheSceneStateAndReportsEachFrame) {
  HeadlessWorld w;
  w.loadText(scene(R"({"name": "Policy", "components": [{"type": "RemoteControlPolicy", "BtPrivacy": "Button",
                        "PopUpPolicy_destroy": "AtStart", "PopUpPolicy2_dontDestroy": "AtStart"}]},
                      {"name": "Button"}, {"name": "AtStart", "active": false})"));
  w.step(2);
  EXPECT_TRUE(w.obj("Button").activeSelf());
  EXPECT_FALSE(w.obj("AtStart").activeSelf());
  EXPECT_EQ(w.countLogged("engine: RemoteControlPolicy on \"Policy\" (created): missing reference \"RemoteCtrl\""), 1u);
  EXPECT_EQ(w.countLogged("engine: RemoteControlPolicy on \"Policy\" (each frame): missing reference \"TestConnect\""), 2u);
}
