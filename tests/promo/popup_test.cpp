// The full-screen promotion: the pictures LoadXmlImage keeps, and the popup that decides when
// created whether it shows one of them or hides itself; its two operations.
#include <gtest/gtest.h>

#include "promo/load_xml_image.h"
#include "promo_fixture.h"

namespace {

using promotest::PromoServer;
using testsupport::NetWorld;

std::string startLine(const std::string& id, const std::string& picture) {
  return "p=off|q=on|c=2|l=5|s=2|ac=a|acimg={{BASE}}/none.png|full=" + id + "|fullimg=" + picture;
}

/// Two inactive popups (created when activated): "First" shows the start line's promotion,
/// "Second" the end line's.
std::string popups() {
  // Each object's text starts with a comma, so the result must be placed after another object in a
  // JSON list. Each popup's myXmlImage refers to its own Sprite.
  auto popup = [](const char* name, bool first) {
    return std::string(R"(,{"name": ")") + name + R"(", "active": false, "components": [
        {"type": "Sprite", "layer": "Overlay"},
        {"type": "XmlImage", "isFirst": )" + (first ? "true" : "false") + R"(, "myXmlImage": ")" + name + R"(:Sprite"}]})";
  };
  return popup("First", true) + popup("Second", false);
}

// A started server and a world with the service scene loaded. Routes are set before the start and
// the gate is switched off before the scene loads, so the scene runs under both from its first
// step.
struct Popups {
  Popups(const std::string& start, const std::string& end = "a=e|b={{BASE}}/none.png|c=f.two|d={{BASE}}/full2.png",
         int probeStatus = 204) {
    server.route("/start", start);
    server.route("/end", end);
    server.route("/probe", "", "text/plain", probeStatus);
    server.route("/zoneb", "", "text/plain", 404);
    server.picture("/full1.png", promotest::quarterPng(100, 60));
    server.picture("/full2.png", promotest::quarterPng(50, 30));
    // Only the signature, a header claiming 20000 by 20000 pixels and 64 zero bytes: no picture
    // can come of it.
    server.picture("/huge.png", netfixture::pngSignatureAndHeader(20000, 20000) + std::string(64, '\0'));
    server.route("/notapicture.png", "plain words", "image/png");
    server.start();
    promotest::pointAt(w, server);
    // The popup's own one step: the grown-ups' gate before links has tests of its own.
    w.deployment.set("parentalGate", false);
    w.loadText(promotest::serviceScene(popups()));
  }
  engine::Object& popup(const char* name) { return *w->findPath(name); }
  /// Activates (and so creates) the popup; returns whether it is still active afterwards.
  bool open(const char* name) {
    // Activation creates the popup, and its decision falls within this call, so activeSelf() can
    // be read without a step.
    popup(name).setActive(true);
    return popup(name).activeSelf();
  }
  game::LoadXmlImage& loader() { return w.get<game::LoadXmlImage>("LoadAdsApp"); }
  game::TestConnect& probe() { return w.get<game::TestConnect>("LoadAdsApp"); }
  // Declared before the world, so the world is destroyed first and the server outlives it.
  PromoServer server;
  NetWorld w;
};

TEST(Popup, ShowsItsPromotionWhenConnected) {
  Popups p(startLine("f.one", "{{BASE}}/full1.png"));
  // Both conditions are needed before opening, as the popup decides once and would hide itself if
  // either were missing.
  ASSERT_TRUE(p.w.stepUntil([&] { return p.probe().Connected && !p.loader().firstPicture.empty(); }));
  EXPECT_EQ(p.loader().firstStoreId, "f.one");
  ASSERT_TRUE(p.open("First"));
  const engine::Sprite& shown = p.w.get<engine::SpriteDrawing>("First").sprite;
  EXPECT_EQ(shown.runtime, p.loader().firstPicture.runtime);
  EXPECT_EQ(shown.region.w, 100);  // the whole picture
  EXPECT_EQ(shown.region.h, 60);
  // A showing popup stays when the connection drops.
  p.w.device.reachable = false;
  // Repeats the connection question with the device offline; ten steps later the popup is still
  // active, so the answer matters only at creation.
  p.probe().InternetConnect();
  p.w.step(10);
  EXPECT_TRUE(p.popup("First").activeSelf());
}

TEST(Popup, HidesItselfWithoutSomethingToShow) {
  struct Case {
    const char* name;
    std::string start;
    int probeStatus;
    bool reachable;
  } cases[] = {
      {"probe fails", startLine("f.one", "{{BASE}}/full1.png"), 404, true},
      {"device without network", startLine("f.one", "{{BASE}}/full1.png"), 204, false},
      {"empty identifier", startLine("", "{{BASE}}/full1.png"), 204, true},
      {"picture missing", startLine("f.one", "{{BASE}}/missing.png"), 204, true},
      {"20000x20000 picture header", startLine("f.one", "{{BASE}}/huge.png"), 204, true},
      {"not a picture", startLine("f.one", "{{BASE}}/notapicture.png"), 204, true},
      {"short start line", "p=on|q=on|c=2|l=5|s=2", 204, true},
  };
  for (const auto& c : cases) {
    Popups p(c.start, "", c.probeStatus);
    // These cases have no success to wait for, so the test gives the service a fixed 60 steps. The
    // network goes only afterwards, which leaves the popup's own question to find it missing.
    p.w.step(60);
    p.w.device.reachable = c.reachable;
    EXPECT_FALSE(p.open("First")) << c.name;
    if (!c.reachable) {
      EXPECT_FALSE(p.probe().Connected) << c.name;  // the popup's question clears it
    }
  }
}

TEST(Popup, DecidesOnlyWhenCreated) {
  Popups p(startLine("f.one", "{{BASE}}/full1.png"));
  ASSERT_TRUE(p.w.stepUntil([&] { return p.probe().Connected; }));
  // The wait above stops as soon as the probe answers, while the end line's picture is still to
  // come; Second is therefore created with nothing to show and stays hidden when the picture
  // arrives.
  EXPECT_FALSE(p.open("Second"));  // before the end line's picture
  ASSERT_TRUE(p.w.stepUntil([&] { return !p.loader().secondPicture.empty(); }));
  EXPECT_EQ(p.loader().secondStoreId, "f.two");
  p.w.step(60);
  EXPECT_FALSE(p.popup("Second").activeSelf());
  EXPECT_TRUE(p.w.get<engine::SpriteDrawing>("Second").sprite.empty());
}

TEST(Popup, GotoLinkRemovesAndOpensDestroyOnlyRemoves) {
  Popups p(startLine("f.one", "{{BASE}}/full1.png"));
  ASSERT_TRUE(p.w.stepUntil([&] { return p.probe().Connected && !p.loader().secondPicture.empty(); }, 600));
  ASSERT_TRUE(p.open("First"));
  ASSERT_TRUE(p.open("Second"));
  p.w->sendMessage(p.popup("First"), "gotoLink");
  EXPECT_EQ(p.w.device.links, std::vector<std::string>{"market://details?id=f.one"});
  p.w->sendMessage(p.popup("Second"), "DestroyXmlImage");
  EXPECT_EQ(p.w.device.links.size(), 1u);
  // Both objects are looked up after one step, as removal need not take effect inside the message.
  p.w.step();
  EXPECT_EQ(p.w->findPath("First"), nullptr);
  EXPECT_EQ(p.w->findPath("Second"), nullptr);
}

// The popup is active in the scene text, so it is created during loadText. Its creation stops at
// the missing reference before it can hide itself, and gotoLink stops before both the link and the
// removal.
TEST(Popup, WithoutTheServiceObjectTheStepsStopWithOneLine) {
  NetWorld w;
  w.loadText(R"({"objects": [{"name": "Popup", "components": [
      {"type": "Sprite"}, {"type": "XmlImage", "isFirst": true, "myXmlImage": "Popup:Sprite"}]}]})");
  EXPECT_TRUE(w->findPath("Popup")->activeSelf());
  EXPECT_EQ(w.countLogged("engine: XmlImage on \"Popup\" (created): missing reference \"LoadAdsApp\""), 1u);
  w->sendMessage(*w->findPath("Popup"), "gotoLink");
  w.step();
  EXPECT_TRUE(w.device.links.empty());
  EXPECT_NE(w->findPath("Popup"), nullptr);
}

}  // namespace
