#pragma once
// The house-ad rotator: a pressable picture showing one of six fixed offers.
#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

/// Picks an offer at random before its first frame, a different one at each back key, and
/// opens the offer's link when pressed. Uses the first six entries of `sprites` and `url`; an
/// entry missing from a shorter list ends that step with one diagnostic line.
class Ads : public engine::Behaviour {
  LD_BEHAVIOUR(Ads)
 public:
  std::vector<engine::Sprite> sprites;
  std::vector<std::string> url;
  /// The offer shown, 0 to 5.
  int offer = 0;

  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;

 private:
  void showPicture();
};

}  // namespace game
