#pragma once
// A promotion tile: shows one quarter of its zone's four-game picture at a time, moving on
// every second (lower left, lower right, upper left, upper right), and opens the shown game's
// store details page when pressed. It shows games only while the probe of "LoadAdsApp"
// reports a connection.
#include <string>

#include "engine/world.h"
#include "services/test_connect.h"

namespace game {

class AppInAppAds : public engine::Behaviour {
  LD_BEHAVIOUR(AppInAppAds)
 public:
  engine::Ref<engine::SpriteDrawing> background;  ///< the tile's background
  std::string shownStoreId;  ///< store identifier of the quarter now shown
  bool isFirst = false;      ///< set: zone AC; clear: zone AC-end

  void onCreated() override;
  void onFrame() override;
  void onPressed() override;
  /// Shows the next quarter (every second, on game time).
  void ShowAds();

 private:
  engine::Ref<engine::SpriteDrawing> drawing;
  engine::Ref<engine::Collider> tapArea;
  engine::Ref<TestConnect> probe;
  int shownQuarter = 0;  ///< 1 lower left, 2 lower right, 3 upper left, 4 upper right; 0 before the first
};

/// The app store's details link of a store identifier: "market://details?id=<identifier>".
std::string marketDetailsLink(const std::string& identifier);

}  // namespace game
