#pragma once
// The ad manager: the game's one banner (top of the screen, full width) and its interstitial,
// created and loaded once per run by the first MyAdsManager, kept class-wide (the world's,
// engine/class_values.h) so every scene reaches them without a reference.
//
// Threads: the interstitial's closed notification may arrive on the ad provider's own thread.
// Its handler only hands the work to the frame thread (World::post); the replacement of
// `interstitial` then runs in step 4 of the next frame, so the frame thread is the only
// thread that reads or writes the class-wide state.
#include <memory>
#include <string>

#include "engine/ads.h"
#include "engine/world.h"

namespace game {

class MyAdsManager : public engine::Behaviour {
  LD_BEHAVIOUR(MyAdsManager)
 public:
  /// Class-wide state. The three texts come from the deployment settings ("bannerUnitId",
  /// "interstitialUnitId", "publisherName") when the first manager is created.
  struct ClassWide {
    std::string BANNERID;
    std::string INTERSTITITALID;
    /// The store's search link for the publisher: "market://search?q=pub:" + name, blanks as "+".
    std::string myURL;
    /// Present once the ads of this run exist.
    std::shared_ptr<engine::BannerAd> bannerView;
    std::shared_ptr<engine::AdRequest> request;
    std::shared_ptr<engine::InterstitialAd> interstitial;
    /// Interstitials shown in this run. Every show path requires it to be at most 3, so a
    /// run shows at most four.
    int numAdsShow = 0;
    /// The three texts have been read.
    bool settingsRead = false;
    /// The run has said once that it has no ad provider.
    bool toldNoProvider = false;
  };
  static ClassWide& classWide(engine::World& world) { return world.classValues().of<MyAdsManager>(); }

  static int GetNumAdsShow(engine::World& world) { return classWide(world).numAdsShow; }
  /// The loaded state of the current interstitial (false while there is none).
  static bool InterstitialLoaded(engine::World& world);
  /// The interstitial gate: numAdsShow at most 3 and the interstitial loaded.
  static bool InterstitialGate(engine::World& world);
  /// Opens myURL.
  static void ShowMoreGame(engine::World& world);
  /// Banner show/hide: no effect in the editor; before the ads exist they end with a missing
  /// reference (one diagnostic line), so the caller's remaining steps are skipped.
  static void ShowBanner(engine::World& world);
  static void HideBanner(engine::World& world);
  /// Shows the interstitial if the gate passes (and counts it); in the editor nothing.
  static void ShowInterStitial(engine::World& world);
  /// The closed notification, on any thread: hands the replacement to the frame thread.
  static void HandleInterstitialClosed(engine::World& world, engine::InterstitialAd& sender,
                                       const engine::AdEventArgs& args);
  /// "market://search?q=pub:" + the publisher name (blanks as "+", other characters outside
  /// letters, digits, "-", "." and "_" percent-encoded).
  static std::string publisherSearchLink(const std::string& publisherName);

  /// The first manager of the process creates and loads the ads; every manager then hides
  /// the banner (before its first frame: at creation, so that the order of the scene's
  /// objects does not matter).
  void onCreated() override;
  /// Switches to the scene "Home".
  void NextScreen();

 private:
  void createAds();
  static void readSettings(engine::World& world);
  static engine::AdProvider& provider(engine::World& world);
  static void subscribe(engine::World& world, engine::InterstitialAd& ad);
  /// The frame-thread part of the closed handler.
  static void replaceInterstitial(engine::World& world);
};

}  // namespace game
