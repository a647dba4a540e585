// The promotion demo scenes played through against a loopback server: the service object
// survives into the second screen, the popup shows and closes, a tile opens its game.
#include <gtest/gtest.h>

#include "promo/app_in_app_ads.h"
#include "promo_fixture.h"

namespace {

TEST(PromoDemo, PopupClosesAndTilesOpenTheirGames) {
  promotest::PromoServer server;
  server.route("/start", "p=on|q=on|c=2|l=5|s=2|ac=d.zero,d.one,d.two,d.three|acimg={{BASE}}/ac.png|f=d.full|g={{BASE}}/full.png");
  server.route("/end", "a=e.zero,e.one,e.two,e.three|b={{BASE}}/ac.png|c=e.full|d={{BASE}}/full.png");
  server.route("/zoneb", "<?xml version=\"1.0\"?><p><g>b.zero</g><i>NONE</i></p>");
  server.route("/probe", "", "text/plain", 204);
  server.picture("/ac.png", promotest::quarterPng(512, 512));
  server.picture("/full.png", promotest::quarterPng(1000, 600));
  server.start();
  testsupport::NetWorld w;
  promotest::pointAt(w, server);
  // As a run started at PromoDemo does: the first scene makes the service object.
  w.loadScene("Start");
  w.loadScene("PromoDemo");
  ASSERT_TRUE(w.stepUntil([&] { return w->sceneName() == "PromoDemoHome"; }, 300));
  engine::Object* popup = w->findPath("PromoPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_FALSE(w.get<engine::SpriteDrawing>("PromoPopup/Picture").sprite.empty());

  w.tap({3.75f, 2.15f});  // the cross
  w.step(30);
  EXPECT_EQ(w->findPath("PromoPopup"), nullptr);
  EXPECT_TRUE(w.device.links.empty());

  auto& tile = w.get<game::AppInAppAds>("TileAC");
  ASSERT_TRUE(w.stepUntil([&] { return tile.shownStoreId == "d.two"; }, 300));
  w.tap({-5.7f, -0.4f});
  EXPECT_TRUE(w.device.links.empty()) << "the grown-ups' gate comes first";
  ASSERT_TRUE(w.passGate());
  EXPECT_EQ(w.device.links, std::vector<std::string>{"market://details?id=d.two"});
  for (const auto& line : w.log()) {
    if (line.find("no ad provider in this run") != std::string::npos) continue;  // this world has none
    EXPECT_EQ(line.find("engine:"), std::string::npos) << line;
  }
}

}  // namespace
