// The ad manager and the house-ad rotator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "ads/house_ads.h"
#include "ads/my_ads_manager.h"
#include "support/shell_world.h"

using game::MyAdsManager;
using shelltest::ShellWorld;

namespace {

// ---- The ad manager ----

TEST(MyAdsManager, OnlyTheFirstManagerCreatesAndLoadsButEveryOneHidesTheBanner) {
  ShellWorld w(shelltest::adsOptions(true, 0));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  MyAdsManager::ShowBanner(w.world());
  EXPECT_TRUE(w.ads->view().bannerVisible);
  w.loadText(R"({"objects": [{"name": "Second", "components": [{"type": "MyAdsManager"}]}]})", "Other");
  EXPECT_EQ(w.ads->bannersCreated(), 1);
  EXPECT_EQ(w.ads->bannerLoads(), 1);
  EXPECT_EQ(w.ads->interstitialsCreated(), 1);
  EXPECT_EQ(w.ads->interstitialLoads(), 1);
  EXPECT_FALSE(w.ads->view().bannerVisible);  // hidden before its first frame
}

TEST(MyAdsManager, UnitsAndPublisherLinkComeFromTheDeployment) {
  ShellWorld w;
  w.loadText(shelltest::serviceScene(true));
  EXPECT_EQ(MyAdsManager::classWide(w.world()).BANNERID, "test-banner-unit");
  EXPECT_EQ(MyAdsManager::classWide(w.world()).INTERSTITITALID, "test-interstitial-unit");
  EXPECT_EQ(MyAdsManager::classWide(w.world()).myURL, "market://search?q=pub:Kite+Studio");
  EXPECT_EQ(w.ads->view().bannerUnit, "test-banner-unit");
  w.deployment.set("parentalGate", false);  // the Part's own link; the gate is tested on its own
  MyAdsManager::ShowMoreGame(w.world());
  EXPECT_EQ(w.device.links, (std::vector<std::string>{"market://search?q=pub:Kite+Studio"}));
}

TEST(MyAdsManager, PublisherNamesAreWrittenAsAQueryValue) {
  EXPECT_EQ(MyAdsManager::publisherSearchLink("Kite Studio"), "market://search?q=pub:Kite+Studio");
  EXPECT_EQ(MyAdsManager::publisherSearchLink("A & B  Games"), "market://search?q=pub:A+%26+B++Games");
  EXPECT_EQ(MyAdsManager::publisherSearchLink("x#y?z=1"), "market://search?q=pub:x%23y%3Fz%3D1");
}

// The scene's FullScreen shows the banner whether it comes before or after the manager.
TEST(MyAdsManager, FullScreenShowsTheBannerWhateverTheOrderOfTheObjects) {
  const std::string manager = R"({"name": "Ads", "components": [{"type": "MyAdsManager"}]})";
  const std::string camera =
      R"({"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "FullScreen", "EnableBanner": true}]})";
  for (bool managerFirst : {true, false}) {
    ShellWorld w(shelltest::adsOptions(true, 0));
    w.loadText("{\"objects\": [" + (managerFirst ? manager + "," + camera : camera + "," + manager) + "]}");
    w.step();
    EXPECT_TRUE(w.ads->view().bannerVisible) << managerFirst;
  }
}

TEST(MyAdsManager, BannerCallsBeforeTheAdsExistEndTheCallerWithOneLine) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "FullScreen", "EnableBanner": true}]}]})");
  w.step();
  EXPECT_TRUE(w.logged(R"(engine: FullScreen on "Main Camera" (first frame): missing reference "MyAdsManager.bannerView")"))
      << ::testing::PrintToString(w.log());
}

// A show counts; the gate passes while fewer than four were shown, so a run shows four.
TEST(MyAdsManager, GatePassesAtThreeShownAndStopsAtFour) {
  ShellWorld w(shelltest::adsOptions(true, 0, true, 0));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  MyAdsManager::classWide(w.world()).numAdsShow = 3;
  ASSERT_TRUE(MyAdsManager::InterstitialLoaded(w.world()));
  EXPECT_TRUE(MyAdsManager::InterstitialGate(w.world()));
  MyAdsManager::ShowInterStitial(w.world());
  EXPECT_EQ(MyAdsManager::GetNumAdsShow(w.world()), 4);
  EXPECT_EQ(w.ads->interstitialShows(), 1);
  w.step(3);  // closed, replaced, the new one filled
  ASSERT_TRUE(MyAdsManager::InterstitialLoaded(w.world()));
  EXPECT_FALSE(MyAdsManager::InterstitialGate(w.world()));
  MyAdsManager::ShowInterStitial(w.world());
  EXPECT_EQ(w.ads->interstitialShows(), 1);
  EXPECT_EQ(MyAdsManager::GetNumAdsShow(w.world()), 4);
}

TEST(MyAdsManager, ARunShowsAtMostFourInterstitials) {
  ShellWorld w(shelltest::adsOptions(true, 0, true, 0));
  w.loadText(shelltest::serviceScene(true));
  for (int i = 0; i < 10; ++i) {
    w.step(3);
    MyAdsManager::ShowInterStitial(w.world());
  }
  EXPECT_EQ(w.ads->interstitialShows(), 4);
  EXPECT_EQ(w.countLogged("close called"), 4u);
}

// A close notification from another thread changes nothing until the frame thread takes it
// in step 4 of its next frame; then a fresh interstitial, not yet loaded, is being loaded.
TEST(MyAdsManager, CloseIsTakenOverByTheFrameThread) {
  ShellWorld w(shelltest::adsOptions(true, 1, false));
  w.loadText(shelltest::serviceScene(true));
  w.step(61);
  ASSERT_TRUE(MyAdsManager::InterstitialLoaded(w.world()));
  MyAdsManager::ShowInterStitial(w.world());
  auto shown = MyAdsManager::classWide(w.world()).interstitial;
  std::thread sdk([&] { w.ads->closeInterstitial(); });
  sdk.join();
  EXPECT_EQ(MyAdsManager::classWide(w.world()).interstitial, shown);  // nothing replaced outside a frame
  EXPECT_FALSE(w.logged("close called"));
  w.step();
  EXPECT_NE(MyAdsManager::classWide(w.world()).interstitial, shown);
  EXPECT_TRUE(w.logged("close called"));
  EXPECT_FALSE(MyAdsManager::InterstitialLoaded(w.world()));
  EXPECT_EQ(w.ads->interstitialLoads(), 2);
  w.step(60);
  EXPECT_TRUE(MyAdsManager::InterstitialLoaded(w.world()));
}

// 100,000 closes from another thread while frames run and read the loaded state: every
// close is taken over once by the frame thread. Build with -DLD_TSAN=ON to check the races.
TEST(MyAdsManager, HundredThousandClosesFromAnotherThreadWhileFramesRun) {
  constexpr int kCloses = 100000;
  ShellWorld w(shelltest::adsOptions(true, 0, true, 0));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  std::atomic<bool> done{false};
  int delivered = 0;  // a fresh interstitial has no handler for a moment: such a close is lost
  std::thread sdk([&] {
    for (int i = 0; i < kCloses; ++i) delivered += w.ads->notifyClosedHere() ? 1 : 0;
    done = true;
  });
  int frames = 0;
  while (!done.load()) {
    w.step();
    ++frames;
    (void)MyAdsManager::InterstitialGate(w.world());  // the frame thread's read of the loaded state
    if (frames % 7 == 0) MyAdsManager::ShowInterStitial(w.world());
  }
  sdk.join();
  w.step(2);
  // The shows close themselves too, each a close of its own. How many of the closes find a
  // handler depends on the threads' speed; that some do is what makes the run a race test.
  EXPECT_GT(delivered, 0);
  std::size_t expected = static_cast<std::size_t>(delivered + w.ads->interstitialShows());
  EXPECT_EQ(w.countLogged("close called"), expected);
  EXPECT_EQ(w.ads->interstitialsCreated(), static_cast<int>(expected) + 1);
  EXPECT_LE(w.ads->interstitialShows(), 4);
}

TEST(MyAdsManager, WithoutAProviderTheAdStepsStillRunThrough) {
  testsupport::HeadlessWorld w;
  w.dropAds();
  w.loadText(R"({"objects": [{"name": "Ads", "components": [{"type": "MyAdsManager"}]}]})");
  w.step();
  EXPECT_TRUE(MyAdsManager::classWide(w.world()).bannerView);
  EXPECT_FALSE(MyAdsManager::InterstitialLoaded(w.world()));
  MyAdsManager::ShowBanner(w.world());
  MyAdsManager::ShowInterStitial(w.world());
  EXPECT_EQ(MyAdsManager::GetNumAdsShow(w.world()), 0);
}

TEST(MyAdsManager, NextScreenGoesHome) {
  ShellWorld w;
  w.loadText(shelltest::serviceScene(true));
  w->sendMessage(w.obj("Ads"), "NextScreen");
  w.step();
  EXPECT_EQ(w.scenesLoaded.back(), "Home");
}

// ---- The house-ad rotator ----

const char* kHouseAd = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"prefab": "prefabs/house-ad.json", "position": [0, -3, 0]}]})";

TEST(Ads, BackKeyAlwaysPicksAnotherOfferAndAllSixTurnUp) {
  ShellWorld w;
  w.loadText(kHouseAd);
  w.step();
  auto& ad = w.get<game::Ads>("HouseAd");
  auto& sprite = w.get<engine::SpriteDrawing>("HouseAd");
  std::set<int> seen{ad.offer};
  for (int i = 0; i < 200; ++i) {
    int before = ad.offer;
    w.back();
    ASSERT_NE(ad.offer, before);
    ASSERT_GE(ad.offer, 0);
    ASSERT_LT(ad.offer, 6);
    ASSERT_EQ(sprite.sprite.path, "art/shell/offer-" + std::to_string(ad.offer + 1) + ".svg");
    seen.insert(ad.offer);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Ads, PressOpensTheOfferShownAndLogsIt) {
  ShellWorld w;
  w.loadText(kHouseAd);
  w.step();
  auto& ad = w.get<game::Ads>("HouseAd");
  w.deployment.set("parentalGate", false);  // the Part's own one press; the gate is tested on its own
  w.press({0, -3});
  ASSERT_EQ(w.device.links.size(), 1u);
  EXPECT_EQ(w.device.links[0], ad.url[static_cast<std::size_t>(ad.offer)]);
  EXPECT_TRUE(w.logged("gdfjgfdk" + w.device.links[0]));
}

TEST(Ads, AnOfferMissingFromShortListsEndsTheStepWithOneLine) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Short", "components": [{"type": "Sprite", "image": "art/shell/offer-1.svg"}, {"type": "Collider", "size": [4.8, 1.6]},
      {"type": "Ads", "sprites": ["art/shell/offer-2.svg"], "url": []}]}]})");
  w.step();
  auto& ad = w.get<game::Ads>("Short");
  for (int i = 0; i < 6 && ad.offer == 0; ++i) w.back();
  ASSERT_NE(ad.offer, 0);
  std::string missing = "missing reference \"sprites[" + std::to_string(ad.offer) + "]\"";
  auto log = w.log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(missing) != std::string::npos; }))
      << ::testing::PrintToString(log);
  w.press({0, 0});
  EXPECT_TRUE(w.device.links.empty());
  EXPECT_TRUE(w.logged(R"(engine: Ads on "Short" (pressed): missing reference "url[)" + std::to_string(ad.offer) + "]\""));
}

}  // namespace
