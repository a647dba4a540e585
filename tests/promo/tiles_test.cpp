// Promotion tiles: the quarter rotation and its identifiers, presses that open the store,
// the connection rule, zone AC-end arriving late, the game stop, and zone pictures that fail.
#include <gtest/gtest.h>

#include "promo/app_in_app_ads.h"
#include "promo_fixture.h"

namespace {

using game::AppInAppAds;
using promotest::PromoServer;
using promotest::Rgba;
using testsupport::NetWorld;

const std::string kFour = "t.zero,t.one,t.two,t.three";

std::string startLine(const std::string& ids, const std::string& picture = "{{BASE}}/ac.png") {
  return "p=off|q=on|c=2|l=5|s=2|ac=" + ids + "|acimg=" + picture + "|f=x|g={{BASE}}/none.png";
}
std::string endLine(const std::string& ids = "e0,e1,e2,e3", const std::string& picture = "{{BASE}}/ac.png") {
  return "a=" + ids + "|b=" + picture + "|c=x|d=y";
}

/// Two tiles: "First" shows zone AC, "Second" zone AC-end; each with its own background.
std::string tileObjects() {
  auto tile = [](const char* name, float x, bool first) {
    return std::string(R"(,{"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [
        {"type": "Sprite", "layer": "Interface"},
        {"type": "Collider", "size": [2, 2], "enabled": false},
        {"type": "AppInAppAds", "isFirst": )" + (first ? "true" : "false") + R"(, "renderBG": ")" + name + R"(BG:Sprite"}]},
      {"name": ")" + name + R"(BG", "components": [{"type": "Sprite", "enabled": false}]})";
  };
  return tile("First", -3, true) + tile("Second", 3, false);
}

struct Tiles {
  explicit Tiles(const std::string& start = startLine(kFour), const std::string& end = endLine(), bool startNow = true) {
    server.route("/start", start);
    server.route("/end", end);
    server.route("/probe", "", "text/plain", 204);
    server.route("/zoneb", "", "text/plain", 404);
    server.picture("/ac.png", promotest::quarterPng(64, 32));
    server.picture("/odd.png", promotest::quarterPng(257, 255));
    server.picture("/other.png", promotest::quarterPng(20, 10));
    server.picture("/huge.png", netfixture::pngSignatureAndHeader(20000, 20000) + std::string(64, '\0'));
    server.route("/notapicture.png", "GIF89a not really", "image/png");
    if (startNow) begin();
  }
  void begin() {
    server.start();
    promotest::pointAt(w, server);
    // The tile's own one press: the grown-ups' gate before links has tests of its own.
    w.deployment.set("parentalGate", false);
    w.loadText(promotest::serviceScene(tileObjects()));
  }
  AppInAppAds& tile(const char* name) { return w.get<AppInAppAds>(name); }
  engine::SpriteDrawing& drawing(const std::string& name) { return w.get<engine::SpriteDrawing>(name); }
  int quarter(const char* name) { return promotest::stateOf(tile(name), "numberToshow").get<int>(); }
  /// Steps until the tile's quarter changes; returns the frames it took (0: it did not).
  int nextShow(const char* name, int maxFrames = 200) {
    int before = quarter(name);
    for (int f = 1; f <= maxFrames; ++f) {
      w.step();
      if (quarter(name) != before) return f;
    }
    return 0;
  }
  PromoServer server;
  NetWorld w;
};

TEST(Tiles, RotateThroughTheFourQuartersEverySecond) {
  Tiles t;
  ASSERT_GT(t.nextShow("First", 300), 0);
  struct Shown {
    int quarter;
    Rgba colour;
    const char* link;
  } order[] = {
      {1, promotest::kLowerLeft, "t.two"},  {2, promotest::kLowerRight, "t.three"}, {3, promotest::kUpperLeft, "t.zero"},
      {4, promotest::kUpperRight, "t.one"}, {1, promotest::kLowerLeft, "t.two"},
  };
  for (std::size_t i = 0; i < std::size(order); ++i) {
    if (i > 0) {
      EXPECT_EQ(t.nextShow("First"), 60) << "show " << i;  // one second of game time
    }
    const engine::Sprite& s = t.drawing("First").sprite;
    EXPECT_EQ(t.quarter("First"), order[i].quarter) << i;
    EXPECT_EQ(promotest::centreColour(s), order[i].colour) << i;
    EXPECT_EQ(s.region.w, 32);
    EXPECT_EQ(s.region.h, 16);
    EXPECT_EQ(s.pixelsPerUnit, 100);
    EXPECT_EQ(t.tile("First").shownStoreId, order[i].link) << i;
    EXPECT_TRUE(t.w.get<engine::Collider>("First").enabled);
    EXPECT_TRUE(t.drawing("FirstBG").enabled);
  }
}

TEST(Tiles, QuartersOfAPictureWithOddSidesAreItsIntegerHalves) {
  // 257 x 255: halves of 128 and 127 pixels. The lower quarters start at the bottom row, the
  // upper ones at row 127 (from the bottom); the last column and the top row are never shown.
  Tiles t(startLine(kFour, "{{BASE}}/odd.png"));
  ASSERT_GT(t.nextShow("First", 300), 0);
  struct Shown {
    engine::PixelRect region;
    Rgba colour;
  } order[] = {{{0, 0, 128, 127}, promotest::kLowerLeft},
               {{128, 0, 128, 127}, promotest::kLowerRight},
               {{0, 127, 128, 127}, promotest::kUpperLeft},
               {{128, 127, 128, 127}, promotest::kUpperRight}};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    if (i > 0) {
      ASSERT_GT(t.nextShow("First"), 0);
    }
    const engine::Sprite& s = t.drawing("First").sprite;
    EXPECT_EQ(s.imageWidth, 257);
    EXPECT_EQ(s.imageHeight, 255);
    EXPECT_EQ(s.region.x, order[i].region.x) << "quarter " << i + 1;
    EXPECT_EQ(s.region.y, order[i].region.y) << "quarter " << i + 1;
    EXPECT_EQ(s.region.w, order[i].region.w) << "quarter " << i + 1;
    EXPECT_EQ(s.region.h, order[i].region.h) << "quarter " << i + 1;
    EXPECT_EQ(promotest::centreColour(s), order[i].colour) << "quarter " << i + 1;
  }
}

TEST(Tiles, APressOpensTheStorePageOfTheQuarterShown) {
  Tiles t;
  ASSERT_GT(t.nextShow("First", 300), 0);
  while (t.quarter("First") != 4) ASSERT_GT(t.nextShow("First"), 0);
  t.w.tap({-3, 0});
  ASSERT_EQ(t.w.device.links, std::vector<std::string>{"market://details?id=t.one"});  // back() below needs one
  t.nextShow("First");
  t.w.tap({-3, 0});
  EXPECT_EQ(t.w.device.links.back(), "market://details?id=t.two");
}

TEST(Tiles, LostConnectionBlanksTheTileAtOnce) {
  Tiles t;
  ASSERT_GT(t.nextShow("First", 300), 0);
  auto& probe = t.w.get<game::TestConnect>("LoadAdsApp");
  t.w.device.reachable = false;
  EXPECT_FALSE(probe.InternetConnect());  // as a reader in airplane mode does
  t.w.step();
  EXPECT_TRUE(t.drawing("First").sprite.empty());
  EXPECT_FALSE(t.w.get<engine::Collider>("First").enabled);
  EXPECT_FALSE(t.drawing("FirstBG").enabled);
  t.w.tap({-3, 0});
  EXPECT_TRUE(t.w.device.links.empty());
  // The probe still answers: the next probe sets Connected again and the next show brings
  // the tile back at the next quarter.
  int before = t.quarter("First");
  ASSERT_TRUE(t.w.stepUntil([&] { return probe.Connected; }, 300));
  ASSERT_GT(t.nextShow("First"), 0);
  EXPECT_EQ(t.quarter("First"), before % 4 + 1);
  EXPECT_FALSE(t.drawing("First").sprite.empty());
  EXPECT_TRUE(t.w.get<engine::Collider>("First").enabled);
}

TEST(Tiles, EndZoneTileWaitsForTheEndLine) {
  Tiles t;
  t.w.step(150);  // 2.5 s: zone AC shows, zone AC-end has no slots yet
  EXPECT_GT(t.quarter("First"), 0);
  EXPECT_EQ(t.quarter("Second"), 0);
  EXPECT_TRUE(t.drawing("Second").sprite.empty());
  EXPECT_FALSE(t.w.get<engine::Collider>("Second").enabled);
  EXPECT_FALSE(t.drawing("SecondBG").enabled);
  ASSERT_GT(t.nextShow("Second", 300), 0);
  EXPECT_EQ(t.quarter("Second"), 1);
  EXPECT_EQ(t.tile("Second").shownStoreId, "e2");
  EXPECT_TRUE(t.drawing("SecondBG").enabled);
}

TEST(Tiles, RotationHaltsWhileTheGameIsStopped) {
  Tiles t;
  ASSERT_GT(t.nextShow("First", 300), 0);
  int q = t.quarter("First");
  t.w->holdGameStop("test");
  EXPECT_EQ(t.nextShow("First", 300), 0);
  EXPECT_EQ(t.quarter("First"), q);
  t.w->releaseGameStop("test");
  ASSERT_GT(t.nextShow("First"), 0);
  EXPECT_EQ(t.quarter("First"), q % 4 + 1);
}

TEST(Tiles, IdentifierListsOfOtherLengths) {
  // Parts after the fourth are never used; a quarter without an identifier shows its picture
  // but opens nothing.
  struct Case {
    const char* ids;
    std::vector<std::string> links;  // quarters 1..4
    std::vector<bool> pressable;
  } cases[] = {
      {"t.zero,t.one,t.two,t.three,t.four,t.five", {"t.two", "t.three", "t.zero", "t.one"}, {true, true, true, true}},
      {"t.zero,t.one,t.two", {"t.two", "", "t.zero", "t.one"}, {true, false, true, true}},
  };
  for (const auto& c : cases) {
    Tiles t(startLine(c.ids));
    ASSERT_GT(t.nextShow("First", 300), 0) << c.ids;
    for (int q = 0; q < 4; ++q) {
      if (q > 0) {
        ASSERT_GT(t.nextShow("First"), 0);
      }
      EXPECT_EQ(t.tile("First").shownStoreId, c.links[q]) << c.ids << " quarter " << q + 1;
      EXPECT_EQ(t.w.get<engine::Collider>("First").enabled, c.pressable[q]) << c.ids << " quarter " << q + 1;
      EXPECT_FALSE(t.drawing("First").sprite.empty());
    }
  }
}

TEST(Tiles, ZonePicturesThatFailShowNothing) {
  // Zone AC from the start line, zone AC-end from the end line three seconds later; the zone
  // whose picture fails still fills its slot 0, with no identifiers and no picture, and only
  // its own tile stays blank.
  const char* pictures[] = {"{{BASE}}/missing.png", "{{BASE}}/huge.png", "{{BASE}}/notapicture.png"};
  for (bool endZone : {false, true})
    for (const char* picture : pictures) {
      SCOPED_TRACE(std::string(endZone ? "zone AC-end, " : "zone AC, ") + picture);
      Tiles t(endZone ? startLine(kFour) : startLine(kFour, picture), endZone ? endLine("e0,e1,e2,e3", picture) : endLine());
      t.w.step(330);  // past the end line and its picture
      const game::AppInAppGetter& catalogue = game::AppInAppGetter::of(t.w.world());
      game::GameSlot entry = endZone ? catalogue.GetGame_ZoneACEnd() : catalogue.GetGame_ZoneAC();
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->link, "");
      EXPECT_TRUE(entry->imgShow.empty());
      const char* failed = endZone ? "Second" : "First";
      const char* shown = endZone ? "First" : "Second";
      EXPECT_EQ(t.quarter(failed), 0);
      EXPECT_TRUE(t.drawing(failed).sprite.empty());
      EXPECT_FALSE(t.drawing(std::string(failed) + "BG").enabled);
      EXPECT_FALSE(t.w.get<engine::Collider>(failed).enabled);
      EXPECT_GT(t.quarter(shown), 0);
      EXPECT_TRUE(t.w.get<game::TestConnect>("LoadAdsApp").Connected);
    }
}

TEST(Tiles, HashesInsideTheIdentifierTextNameThePicture) {
  // The identifier text and the picture address are joined with "###" and split again, so
  // "###" inside the identifiers ends them there and the text after it is the picture taken.
  for (bool endZone : {false, true}) {
    SCOPED_TRACE(endZone ? "zone AC-end" : "zone AC");
    const std::string ids = "t.zero###{{BASE}}/other.png###ignored";
    Tiles t(endZone ? startLine(kFour) : startLine(ids), endZone ? endLine(ids) : endLine());
    t.w.step(330);
    const game::AppInAppGetter& catalogue = game::AppInAppGetter::of(t.w.world());
    game::GameSlot entry = endZone ? catalogue.GetGame_ZoneACEnd() : catalogue.GetGame_ZoneAC();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->link, "t.zero");
    EXPECT_EQ(entry->imgShow.imageWidth, 20);  // other.png, not the line's own picture
    EXPECT_EQ(t.server.hits("/other.png"), 1);
    // The line's own picture is fetched once, for the other zone only.
    EXPECT_EQ(t.server.hits("/ac.png"), 1);
  }
}

TEST(Tiles, WithoutTheServiceObjectATileStaysAsTheSceneMadeIt) {
  NetWorld w;
  w.loadText(R"({"objects": [{"name": "Tile", "components": [
      {"type": "Sprite", "image": "art/shell/home-bg.svg"},
      {"type": "Collider", "enabled": true},
      {"type": "AppInAppAds", "isFirst": true, "renderBG": null}]}]})");
  game::AppInAppGetter::of(w.world()).zoneAC.SetLength(2);
  w.step(180);
  EXPECT_EQ(w.get<engine::SpriteDrawing>("Tile").sprite.path, "art/shell/home-bg.svg");
  EXPECT_TRUE(w.get<engine::Collider>("Tile").enabled);
  EXPECT_FALSE(w.loggedPart("missing reference"));
}

}  // namespace
