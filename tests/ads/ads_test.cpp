// The test-ad provider and what a run's frames see of it, the ad manager and the house-ad
// rotator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "ads/my_ads_manager.h"
#include "backend/test_ads/ad_overlay.h"
#include "backend/test_ads/test_ad_screen.h"
#include "backend/test_ads/test_ads.h"
#include "engine/content.h"
#include "engine/deployment.h"
#include "support/shell_world.h"
#include "ads/house_ads.h"

using engine::test_ads::TestAds;
using game::MyAdsManager;
using shelltest::ShellWorld;

namespace {

// ---- The provider ----

TEST(TestAdsProvider, LoadsFillAfterTheDelayOrNeverWhenTold) {
  struct Case {
    bool fill;
    double delay;
    double before, after;  // seconds at which the ad is not yet / already loaded
    bool loadedAfter;
  };
  for (const Case& c : {Case{true, 1.5, 1.49, 1.5, true}, Case{true, 0.5, 0.49, 0.5, true},
                        Case{true, 30, 29.9, 30, true}, Case{false, 1.5, 1.5, 100, false}}) {
    TestAds ads(shelltest::adsOptions(c.fill, c.delay));
    auto ad = ads.createInterstitial("unit");
    ad->load({});
    ads.advance(c.before);
    EXPECT_FALSE(ad->isLoaded()) << c.delay;
    ads.advance(c.after - c.before);
    EXPECT_EQ(ad->isLoaded(), c.loadedAfter) << c.delay;
  }
}

TEST(TestAdsProvider, HiddenBannerStaysHiddenWhenItsCreativeArrivesLater) {
  TestAds ads(shelltest::adsOptions(true, 1));
  auto banner = ads.createBanner("b", engine::AdSize::SmartBanner, engine::AdPosition::Top);
  banner->load({});
  banner->show();
  ads.advance(0.5);
  EXPECT_FALSE(ads.view().bannerVisible);  // shown, but nothing to draw yet
  banner->hide();
  ads.advance(1);
  EXPECT_FALSE(ads.view().bannerVisible);
  banner->show();
  EXPECT_TRUE(ads.view().bannerVisible);
  EXPECT_EQ(ads.view().bannerUnit, "b");
  EXPECT_EQ(engine::test_ads::TestAdsView::bannerHeight(768), 90);
  EXPECT_EQ(engine::test_ads::TestAdsView::bannerHeight(600), 50);
}

TEST(TestAdsProvider, SelfCloseComesAfterItsDelayFromAnotherThread) {
  TestAds ads(shelltest::adsOptions(true, 0, true, 2));
  auto ad = ads.createInterstitial("i");
  std::atomic<int> closes{0};
  std::thread::id handlerThread;
  ad->onClosed([&](engine::InterstitialAd& sender, const engine::AdEventArgs&) {
    EXPECT_EQ(&sender, ad.get());
    handlerThread = std::this_thread::get_id();
    ++closes;
  });
  ad->load({});
  ads.advance(0.1);
  ad->show();
  EXPECT_FALSE(ad->isLoaded());  // a creative shows once
  auto v = ads.view();
  EXPECT_TRUE(v.interstitialVisible);
  EXPECT_EQ(v.interstitialCreative, "test-interstitial-1");
  EXPECT_EQ(v.label, "Test ad");
  ads.advance(1.9);
  EXPECT_EQ(closes.load(), 0);
  ads.advance(0.1);  // waits for the delivery in headless runs
  EXPECT_EQ(closes.load(), 1);
  EXPECT_NE(handlerThread, std::this_thread::get_id());
  EXPECT_FALSE(ads.view().interstitialVisible);
}

TEST(TestAdsProvider, WithoutSelfCloseThePlayerClosesItWithTheCloseButton) {
  TestAds ads(shelltest::adsOptions(true, 0, false));
  auto ad = ads.createInterstitial("i");
  std::atomic<int> closes{0};
  ad->onClosed([&](engine::InterstitialAd&, const engine::AdEventArgs&) { ++closes; });
  ad->load({});
  ads.advance(0.1);
  ad->show();
  ads.advance(600);
  EXPECT_TRUE(ads.view().interstitialVisible);
  EXPECT_FALSE(ads.closeButtonHit(0.5f, 0.5f));
  EXPECT_TRUE(ads.closeButtonHit(0.93f, 0.08f));
  ads.closeInterstitial();
  EXPECT_EQ(closes.load(), 1);
  EXPECT_FALSE(ads.view().interstitialVisible);
  EXPECT_FALSE(ads.closeButtonHit(0.93f, 0.08f));
  ads.closeInterstitial();  // nothing shown: no notification
  EXPECT_EQ(closes.load(), 1);
}

// On every screen the close button is at least a fingertip (48 density-independent pixels a
// side, the usual touch target) inside the window; a press on it or the back key closes the
// interstitial, a press elsewhere does not.
TEST(TestAdsProvider, TheCloseButtonIsAFingertipAndTheBackKeyClosesToo) {
  struct Screen {
    const char* name;
    int width, height;  ///< pixels
    float pixelsPerDp;
  };
  const Screen screens[] = {
      {"phone, landscape (915x412 CSS pixels at 2.625)", 2402, 1082, 2.625f},
      {"phone, upright", 1082, 2402, 2.625f},
      {"small phone at 1x", 640, 360, 1},
      {"tablet", 2048, 1536, 2},
      {"desktop window", 1280, 768, 1},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    for (const char* how : {"close button", "back key", "elsewhere"}) {
      TestAds ads(shelltest::adsOptions(true, 0, false));
      ads.setWindow(s.width, s.height, s.pixelsPerDp);
      auto ad = ads.createInterstitial("i");
      ad->load({});
      ads.advance(0.1);
      ad->show();
      const engine::test_ads::WindowRect r = ads.view().closeButton;
      EXPECT_GE(r.w * float(s.width), 48 * s.pixelsPerDp);
      EXPECT_GE(r.h * float(s.height), 48 * s.pixelsPerDp);
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 1 && r.y + r.h <= 1) << "inside the window";
      using Kind = engine::InputEvent::Kind;
      const float cx = (r.x + r.w / 2) * float(s.width), cy = (r.y + r.h / 2) * float(s.height);
      if (std::string(how) == "close button") ads.takeInput({Kind::PointerDown, cx, cy});
      if (std::string(how) == "back key") ads.takeInput({Kind::BackKey});
      if (std::string(how) == "elsewhere") ads.takeInput({Kind::PointerDown, float(s.width) / 2, float(s.height) / 2});
      EXPECT_EQ(ads.view().interstitialVisible, std::string(how) == "elsewhere") << how;
    }
  }
}

// What the frames see: the banner drawn over the game while it shows; the interstitial, once
// shown, covers the game, draws over it whole and takes the input, which closes it only on its
// close button (placed for the view set last).
TEST(TestAdScreen, DrawsWhatShowsAndCoversTheGameUntilItsCloseButtonIsPressed) {
  using Pictures = engine::test_ads::AdOverlayPictures;
  using Kind = engine::InputEvent::Kind;
  engine::Content content(LD_CONTENT_DIR);
  engine::test_ads::TestAdScreen screen(shelltest::adsOptions(true, 0, false), content);
  auto drawn = [&] {
    engine::DrawList list;
    screen.drawOver(list, 1000, 600);
    std::vector<std::string> pictures;
    for (const engine::DrawItem& item : list.items)
      if (item.kind == engine::DrawItem::Kind::Sprite) pictures.push_back(item.sprite.image.path);
    return pictures;
  };
  auto banner = screen.provider().createBanner("b", engine::AdSize::SmartBanner, engine::AdPosition::Top);
  auto ad = screen.provider().createInterstitial("i");
  banner->load({});
  banner->show();
  ad->load({});
  EXPECT_TRUE(drawn().empty()) << "nothing has arrived yet";
  screen.advance(0.1);
  EXPECT_EQ(drawn(), std::vector<std::string>{Pictures::kBanner});
  EXPECT_FALSE(screen.covering());

  ad->show();
  EXPECT_TRUE(screen.covering());
  EXPECT_EQ(drawn(), (std::vector<std::string>{Pictures::kBackdrop, Pictures::kInterstitial, Pictures::kClose}));
  screen.setView(1000, 600, 1);
  const engine::test_ads::WindowRect close = engine::test_ads::TestAdsView::closeButtonFor(1000, 600, 1);
  screen.takeInput({Kind::PointerDown, 500, 300});
  screen.advance(1);
  EXPECT_TRUE(screen.covering()) << "a press beside the close button";
  screen.takeInput({Kind::PointerDown, (close.x + close.w / 2) * 1000, (close.y + close.h / 2) * 600});
  EXPECT_FALSE(screen.covering());
  EXPECT_EQ(drawn(), std::vector<std::string>{Pictures::kBanner});
}

// Where there are no threads (a page), the closed notification is held for the next frame
// and comes on the frame's own thread, however it was closed; nothing waits for it.
TEST(TestAdsProvider, WithoutADeliveryThreadTheCloseComesOnTheNextFrameOnTheFrameThread) {
  for (bool selfClose : {true, false}) {
    SCOPED_TRACE(selfClose ? "closes itself" : "closed by the player");
    engine::test_ads::TestAdsOptions options = shelltest::adsOptions(true, 0, selfClose);
    options.deliveryThread = false;
    TestAds ads(options);
    auto ad = ads.createInterstitial("i");
    int closes = 0;
    std::thread::id handlerThread;
    ad->onClosed([&](engine::InterstitialAd&, const engine::AdEventArgs&) {
      handlerThread = std::this_thread::get_id();
      ++closes;
    });
    ad->load({});
    ads.advance(0.1);
    ad->show();
    if (selfClose) {
      ads.advance(0.1);  // it closes now; the notification waits for the next frame
    } else {
      ads.closeInterstitial();
    }
    EXPECT_FALSE(ads.view().interstitialVisible);
    EXPECT_EQ(closes, 0);
    ads.advance(1.0 / 60.0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    ads.advance(1.0 / 60.0);
    EXPECT_EQ(closes, 1);
  }
}

TEST(TestAdsProvider, OptionsComeFromTheDeploymentSettings) {
  engine::Deployment d;
  d.set("testAds", {{"fill", false}, {"fillDelaySeconds", 4.5}, {"closeAfterSeconds", 2},
                     {"creativesUrl", "http://127.0.0.1:8080/ads/"}});
  auto o = engine::test_ads::TestAdsOptions::fromDeployment(d, true);
  EXPECT_EQ(TestAds(o).view().interstitialImageUrl, "http://127.0.0.1:8080/ads/interstitial.png");
  EXPECT_FALSE(o.fill);
  EXPECT_DOUBLE_EQ(o.fillDelaySeconds, 4.5);
  EXPECT_DOUBLE_EQ(o.closeAfterSeconds, 2);
  EXPECT_TRUE(o.autoClose);
}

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
  std::set<int> seen{ad.next};
  for (int i = 0; i < 200; ++i) {
    int before = ad.next;
    w.back();
    ASSERT_NE(ad.next, before);
    ASSERT_GE(ad.next, 0);
    ASSERT_LT(ad.next, 6);
    ASSERT_EQ(sprite.sprite.path, "art/shell/offer-" + std::to_string(ad.next + 1) + ".svg");
    seen.insert(ad.next);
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
  EXPECT_EQ(w.device.links[0], ad.url[static_cast<std::size_t>(ad.next)]);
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
  for (int i = 0; i < 6 && ad.next == 0; ++i) w.back();
  ASSERT_NE(ad.next, 0);
  std::string missing = "missing reference \"sprites[" + std::to_string(ad.next) + "]\"";
  auto log = w.log();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(missing) != std::string::npos; }))
      << ::testing::PrintToString(log);
  w.press({0, 0});
  EXPECT_TRUE(w.device.links.empty());
  EXPECT_TRUE(w.logged(R"(engine: Ads on "Short" (pressed): missing reference "url[)" + std::to_string(ad.next) + "]\""));
}

}  // namespace
