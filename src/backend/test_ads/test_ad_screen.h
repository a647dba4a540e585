#pragma once
// The test ads as a run's frames see them (engine/ad_screen.h): the provider (test_ads.h)
// with its overlay (ad_overlay.h), made by the desktop's and the page's platforms.
#include <utility>

#include "backend/test_ads/test_ads.h"
#include "engine/ad_screen.h"
#include "engine/content.h"

namespace engine::test_ads {

class TestAdScreen : public AdScreen {
 public:
  /// `content` (the overlay's pictures) outlives the screen.
  TestAdScreen(TestAdsOptions options, const Content& content) : ads_(std::move(options)), content_(content) {}

  AdProvider& provider() override { return ads_; }
  void advance(double seconds) override { ads_.advance(seconds); }
  bool covering() const override { return ads_.view().interstitialVisible; }
  void setView(int width, int height, float pixelsPerDp) override { ads_.setWindow(width, height, pixelsPerDp); }
  void takeInput(const InputEvent& e) override { ads_.takeInput(e); }
  void drawOver(DrawList& list, int windowWidth, int windowHeight) const override;
  void stop() override { ads_.stop(); }

 private:
  TestAds ads_;
  const Content& content_;
};

}  // namespace engine::test_ads
