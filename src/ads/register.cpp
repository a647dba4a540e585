// The behaviour types of this folder, one line each.
#include "ads/register.h"

#include "ads/house_ads.h"
#include "ads/my_ads_manager.h"

namespace game {

void registerAds(engine::Registry& r) {
  r.add<MyAdsManager>();
  r.add<Ads>();
}

}  // namespace game
