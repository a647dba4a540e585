#pragma once
// Draws the desktop test ads over the game: the banner strip across the top (full width)
// and, while one is shown, the full-window interstitial labelled as a test ad with its close
// button. Appended to the frame's draw list in the world camera's coordinates.
#include "backend/headless/test_ads.h"
#include "platform/content.h"
#include "platform/draw_list.h"

namespace app {

void appendAdOverlay(engine::DrawList& list, const engine::headless::TestAdsView& view, int windowWidth,
                     int windowHeight, const engine::Content& content);

}  // namespace app
