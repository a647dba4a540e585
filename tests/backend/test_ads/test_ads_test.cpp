// The test-ad provider and what a run's frames see of it: fills and their delays, the banner,
// closes from the delivery thread or by the player's close button and back key, the screen that
// covers the game, and the options read from the deployment.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "backend/test_ads/ad_overlay.h"
#include "backend/test_ads/test_ad_screen.h"
#include "backend/test_ads/test_ads.h"
#include "engine/content.h"
#include "engine/deployment.h"
#include "support/shell_world.h"

using engine::test_ads::TestAds;

namespace {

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

}  // namespace
