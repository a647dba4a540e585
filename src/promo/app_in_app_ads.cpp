#include "promo/app_in_app_ads.h"

#include "promo/app_in_app_getter.h"
#include "promo/remote_text.h"
#include "promo/runtime_picture.h"

namespace game {

std::string marketDetailsLink(const std::string& identifier) { return "market://details?id=" + identifier; }

void AppInAppAds::describe(engine::Describe<AppInAppAds>& d) {
  d.state("render", &AppInAppAds::drawing);
  d.state("myColl", &AppInAppAds::tapArea);
  d.field("renderBG", &AppInAppAds::background);
  d.state("Connect", &AppInAppAds::probe);
  d.field("linkConnect", &AppInAppAds::shownStoreId);
  d.field("isFirst", &AppInAppAds::isFirst);
  d.state("numberToshow", &AppInAppAds::shownQuarter);
  d.op("ShowAds", &AppInAppAds::ShowAds);
}

void AppInAppAds::onCreated() {
  if (engine::Object* service = world().find("LoadAdsApp").get()) probe = service->get<TestConnect>();
  drawing = self().get<engine::SpriteDrawing>();
  tapArea = self().get<engine::Collider>();
  every(0, 1, "ShowAds", [this] { ShowAds(); });
}

void AppInAppAds::onFrame() {
  // Without the service object the tile stays as the scene made it.
  if (!probe) return;
  if (!probe->Connected && !drawing->sprite.empty()) {
    drawing->sprite = engine::Sprite{};
    tapArea->enabled = false;
    background->enabled = false;
  }
}

void AppInAppAds::onPressed() { world().device().openLink(marketDetailsLink(shownStoreId)); }

void AppInAppAds::ShowAds() {
  if (!probe) return;
  const AppInAppGetter& catalogue = AppInAppGetter::of(world());
  GameSlot entry = isFirst ? catalogue.GetGame_ZoneAC() : catalogue.GetGame_ZoneACEnd();
  if (!entry || entry->link.empty() || !probe->Connected || entry->imgShow.empty()) return;
  background->enabled = true;
  shownQuarter = shownQuarter + 1 == 5 ? 1 : shownQuarter + 1;
  std::vector<std::string> ids = splitAll(entry->link, ",");
  const int w = entry->imgShow.imageWidth, h = entry->imgShow.imageHeight;
  // Quarters 1..4: lower left, lower right, upper left, upper right; identifiers are listed
  // in reading order (upper left first).
  static const int kIdentifier[4] = {2, 3, 0, 1};
  engine::PixelRect region = shownQuarter == 1   ? lowerLeftQuarter(w, h)
                             : shownQuarter == 2 ? lowerRightQuarter(w, h)
                             : shownQuarter == 3 ? upperLeftQuarter(w, h)
                                                 : upperRightQuarter(w, h);
  engine::Sprite quarter = entry->imgShow;
  quarter.region = region;
  quarter.pivot = {0.5f, 0.5f};
  quarter.pixelsPerUnit = 100;
  drawing->sprite = quarter;
  const std::size_t id = static_cast<std::size_t>(kIdentifier[shownQuarter - 1]);
  // A list shorter than four leaves a quarter without a game: it shows, but opens nothing.
  if (id >= ids.size()) {
    shownStoreId.clear();
    tapArea->enabled = false;
    return;
  }
  shownStoreId = ids[id];
  tapArea->enabled = true;
}

}  // namespace game
