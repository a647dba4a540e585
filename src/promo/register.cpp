// The behaviour types of this folder, one line each.
#include "promo/register.h"

#include "promo/app_in_app_ads.h"
#include "promo/app_in_app_getter.h"
#include "promo/load_ads_in_app.h"
#include "promo/load_ads_in_app_zone_b.h"
#include "promo/load_remote_policy.h"
#include "promo/load_xml_image.h"

namespace game {

void registerPromo(engine::Registry& r) {
  AppInAppGetter::registerValues(r);
  r.add<LoadRemotePolicy>();
  r.add<LoadAdsInApp>();
  r.add<LoadAdsInApp_ZoneB>();
  r.add<LoadXmlImage>();
  r.add<XmlImage>();
  r.add<AppInAppAds>();
}

}  // namespace game
