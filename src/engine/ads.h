#pragma once
// The advertising interface: a banner across the top of the screen and a full-screen
// interstitial, as an ad network's SDK offers them. The game reaches the provider of a run
// through world().ads(); the test-ad provider of the desktop and the page
// (backend/test_ads/test_ads.h) serves test creatives, a device build would wrap the real SDK.
// A platform hands its provider to a run inside an AdScreen (ad_screen.h).
//
// Threads: create, load, show and hide are called on the frame thread. isLoaded() may be
// called from any thread. The closed notification of an interstitial may arrive on ANY
// thread, also while the frame thread is inside one of these calls: a handler must not touch
// game state directly (hand it to the frame thread with World::post).
#include <functional>
#include <memory>
#include <string>

namespace engine {

/// A request for an ad. Built with no options: no keywords, no test devices, no extras.
struct AdRequest {};

enum class AdSize : int { SmartBanner = 0 };          ///< full screen width, SDK-chosen height
enum class AdPosition : int { Top = 0, Bottom = 1 };

class BannerAd {
 public:
  virtual ~BannerAd() = default;
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  /// A hidden banner stays hidden until shown again, also when its creative arrives later.
  virtual void hide() = 0;
};

/// What a closed notification carries besides its sender (nothing, for now).
struct AdEventArgs {};

class InterstitialAd {
 public:
  /// Runs once per close, on any thread. The sender is the interstitial that was closed.
  using ClosedHandler = std::function<void(InterstitialAd& sender, const AdEventArgs& args)>;

  virtual ~InterstitialAd() = default;
  /// Adds a handler of the closed notification (subscribe before loading).
  virtual void onClosed(ClosedHandler handler) = 0;
  virtual void load(const AdRequest& request) = 0;
  /// An ad has arrived and can be shown. Thread-safe.
  virtual bool isLoaded() const = 0;
  /// Covers the screen until the player closes it; then the closed notification follows.
  /// Does nothing while no ad is loaded.
  virtual void show() = 0;
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual std::shared_ptr<BannerAd> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
};

/// A provider that never fills: banners show nothing, interstitials never load. Used when a
/// run has no provider, so the game's ad steps still run through.
class NoAds : public AdProvider {
 public:
  std::shared_ptr<BannerAd> createBanner(const std::string&, AdSize, AdPosition) override {
    return std::make_shared<NoBanner>();
  }
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
    return std::make_shared<NoInterstitial>();
  }

 private:
  struct NoBanner : BannerAd {
    void load(const AdRequest&) override {}
    void show() override {}
    void hide() override {}
  };
  struct NoInterstitial : InterstitialAd {
    void onClosed(ClosedHandler) override {}
    void load(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
  };
};

}  // namespace engine
