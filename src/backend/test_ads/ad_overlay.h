#pragma once
// Draws the test ads over the game: the banner strip across the top of the view (its
// full width) and, while one is shown, the interstitial over the whole view, labelled as a
// test ad, with its close button in the view's corner; its dark backdrop is continued into
// the bands (engine/view_fit.h), so the advert covers the whole window as a device's does.
// Appended to the frame's draw list in the world camera's coordinates.
#include <vector>

#include "backend/test_ads/test_ads.h"
#include "engine/content.h"
#include "engine/draw_list.h"

namespace engine::test_ads {

/// The content pictures the overlay draws (the content check makes sure they exist).
struct AdOverlayPictures {
  static constexpr const char* kBackdrop = "art/common/bg-sky.svg";
  static constexpr const char* kInterstitial = "art/ads/test-interstitial.png";
  static constexpr const char* kClose = "art/common/close-x.svg";
  static constexpr const char* kBanner = "art/ads/test-banner.png";
  static std::vector<const char*> all() { return {kBackdrop, kInterstitial, kClose, kBanner}; }
};

void appendAdOverlay(DrawList& list, const TestAdsView& view, int windowWidth, int windowHeight,
                     const Content& content);

}  // namespace engine::test_ads
