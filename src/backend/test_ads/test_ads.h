#pragma once
// The test-ad provider: serves test creatives for the banner and the interstitial, for
// headless, window and page runs alike (test_ad_screen.h is how a run's frames see it).
//
// Time: the host calls advance(seconds) once per frame, before World::step, with the frame's
// real duration (headless: the fixed frame). A load fills `fillDelaySeconds` later (or never,
// with `fill` false); a shown interstitial closes itself `closeAfterSeconds` after it was
// shown when `autoClose` is on (headless runs and autoplay), else when the player presses its
// close button or the back key (takeInput(), closeInterstitial()), as a phone's interstitial
// closes on its back button.
//
// Threads: like a device SDK, the closed notification is delivered from the provider's own
// delivery thread. With `waitForDelivery` (headless), advance() and closeInterstitial() return
// only after the notification's handlers have run, so a headless run stays frame-exact; the
// handlers still run on the other thread. Where there are no threads (deliveryThread off),
// the notification comes on the next advance(), a later frame, as one from an SDK's thread
// would.
//
// The provider draws nothing itself: view() tells a renderer what to show (the banner strip
// at the top, full width; a full-window interstitial labelled as a test ad with a close
// button).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/ads.h"
#include "engine/input_events.h"

namespace engine {
class Deployment;
}

namespace engine::test_ads {

struct TestAdsOptions {
  bool fill = true;                ///< loads succeed (false: every load stays unfilled)
  double fillDelaySeconds = 1.5;   ///< from a load to its creative
  double closeAfterSeconds = 0;    ///< with autoClose: from show to close (0: next advance)
  bool autoClose = false;          ///< close shown interstitials without a player
  bool waitForDelivery = true;     ///< advance()/closeInterstitial() wait for the handlers
  /// Deliver from a thread of the provider's own. Without (a platform with no threads), a
  /// notification is delivered at the start of the next advance(), on the calling thread,
  /// and waitForDelivery does not apply.
  bool deliveryThread = true;
  /// Where the creatives' pictures are ("banner.png", "interstitial.png"); empty: none.
  std::string creativesUrl;

  /// The deployment's "testAds" settings: fill, fillDelaySeconds, closeAfterSeconds,
  /// creativesUrl.
  static TestAdsOptions fromDeployment(const Deployment& deployment, bool autoClose);
};

/// A rectangle as fractions of the view (the camera's picture fitted into the window,
/// engine/view_fit.h), origin at its upper left corner.
struct WindowRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float fx, float fy) const { return fx >= x && fx <= x + w && fy >= y && fy <= y + h; }
};

/// What a renderer draws for the test ads, on top of the game.
struct TestAdsView {
  /// The banner strip: shown and filled. Top of the view, its full width, bannerHeight() tall.
  bool bannerVisible = false;
  std::string bannerCreative;   ///< "test-banner"
  std::string bannerUnit;
  /// The interstitial covers the whole window while visible (its creative the view).
  bool interstitialVisible = false;
  std::string interstitialCreative;  ///< "test-interstitial-1" .. "-3", in turn
  std::string interstitialUnit;
  std::string label = "Test ad";     ///< written on both
  /// Pictures of the creatives (options.creativesUrl + "banner.png" / "interstitial.png");
  /// empty without creativesUrl: draw a plain labelled strip or page.
  std::string bannerImageUrl, interstitialImageUrl;
  /// The interstitial's close button, for the window the ads cover (TestAds::setWindow).
  WindowRect closeButton = closeButtonFor(1280, 768, 1);

  /// The close button in the upper right corner of a window `width` x `height` pixels with
  /// `pixelsPerDp` pixels a density-independent pixel: a square of at least kCloseDp (a
  /// fingertip, over the usual 48 dp touch target), and 13 % of the window's shorter side
  /// where that is more.
  static constexpr float kCloseDp = 56;
  static WindowRect closeButtonFor(int width, int height, float pixelsPerDp);

  /// The smart banner's height in pixels for a view `windowHeight` pixels tall
  /// (32 up to 400, 50 up to 720, else 90; one device pixel per window pixel).
  static int bannerHeight(int windowHeight);
};

class TestAds : public AdProvider {
 public:
  explicit TestAds(TestAdsOptions options = {});
  ~TestAds() override;
  TestAds(const TestAds&) = delete;
  TestAds& operator=(const TestAds&) = delete;

  std::shared_ptr<BannerAd> createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;

  /// Time passes for the ads (frame thread): due loads fill, a due self-close is delivered.
  void advance(double seconds);
  /// The player closed the shown interstitial (press on view().closeButton). No effect when
  /// none is shown.
  void closeInterstitial();
  /// Whether a press at (fx, fy), fractions of the window from its upper left, hits the close
  /// button of a visible interstitial.
  bool closeButtonHit(float fx, float fy) const;
  /// The window the ads cover: its size in pixels (input positions count in them) and its
  /// pixels per density-independent pixel (1 on a desktop screen, the device pixel ratio in a
  /// page). Sizes the close button; frame thread.
  void setWindow(int width, int height, float pixelsPerDp);
  /// Input while an interstitial covers the window (the game takes none then): a press on
  /// its close button or the back key closes it; anything else is dropped.
  void takeInput(const InputEvent& e);
  /// The test ads to draw now.
  TestAdsView view() const;
  /// No notification is delivered after this returns (also run by the destructor). The world
  /// that handlers post into must outlive this call.
  void stop();

  // ---- For tests ----
  const TestAdsOptions& options() const { return options_; }
  /// Fills every pending load at once.
  void fillPendingNow();
  /// Runs the closed handlers of the latest interstitial on the calling thread, as an SDK
  /// thread would (whether or not it is shown). False when it had no handler yet.
  bool notifyClosedHere();
  int interstitialsCreated() const;
  int interstitialLoads() const;
  int interstitialShows() const;
  int bannersCreated() const;
  int bannerLoads() const;
  double now() const;

 private:
  struct Shared;
  class Banner;
  class Interstitial;
  void deliver(std::function<void()> job, bool wait);
  void deliveryLoop();
  /// Without a delivery thread: runs the notifications queued since the last advance().
  void runDelivered();

  TestAdsOptions options_;
  std::shared_ptr<Shared> shared_;
  int windowWidth_ = 1280, windowHeight_ = 768;
  float pixelsPerDp_ = 1;

  std::mutex jobsMutex_;
  std::condition_variable jobsCv_;
  std::deque<std::function<void()>> jobs_;
  std::uint64_t jobsQueued_ = 0, jobsDone_ = 0;
  bool stopping_ = false;
  std::thread thread_;
  std::thread::id deliveryThread_;
};

}  // namespace engine::test_ads
