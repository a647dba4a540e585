/*
 * Draws the ads by handing the current view snapshot to the overlay on every call.
 */
#include "backend/test_ads/test_ad_screen.h"

#include "backend/test_ads/ad_overlay.h"

namespace engine::test_ads {

void TestAdScreen::drawOver(DrawList& list, int windowWidth, int windowHeight) const {
  appendAdOverlay(list, ads_.view(), windowWidth, windowHeight, content_);
}

}  // namespace engine::test_ads
