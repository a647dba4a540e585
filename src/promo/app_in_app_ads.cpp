#include "promo/app_in_app_ads.h"

#include "promo/app_in_app_getter.h"
#include "promo/remote_text.h"
#include "promo/runtime_picture.h"

namespace game {

std::string marketDetailsLink(const std::string& identifier) { return "market://details?id=" + identifier; }

void AppInAppAds::describe(engine::Describe<AppInAppAds>& d) {
  d.state("render", &AppInAppAds::render);
  d.state("myColl", &AppInAppAds::myColl);
  d.field("renderBG", &AppInAppAds::renderBG);
  d.state("Connect", &AppInAppAds::probe);
  d.field("linkConnect", &AppInAppAds::linkConnect);
  d.field("isFirst", &AppInAppAds::isFirst);
  d.state("numberToshow", &AppInAppAds::numberToshow);
  d.op("ShowAds", &AppInAppAds::ShowAds);
}

void AppInAppAds::onCreated() {
  if (engine::Object* service = world().find("LoadAdsApp").get()) probe = service->get<TestConnect>();
  render = self().get<engine::SpriteDrawing>();
  myColl = self().get<engine::Collider>();
  every(0, 1, "ShowAds", [this] { ShowAds(); });
}

void AppInAppAds::onFrame() {
  // Without the service object the tile stays as the scene made it.
  if (!probe) return;
  if (!probe->Connected && !render->sprite.empty()) {
    render->sprite = engine::Sprite{};
    myColl->enabled = false;
    renderBG->enabled = false;
  }
}

void AppInAppAds::onPressed() { world().device().openLink(marketDetailsLink(linkConnect)); }

void AppInAppAds::ShowAds() {
  if (!probe) return;
  const AppInAppGetter& catalogue = AppInAppGetter::of(world());
  GameSlot entry = isFirst ? catalogue.GetGame_ZoneAC() : catalogue.GetGame_ZoneACEnd();
  if (!entry || entry->link.empty() || !probe->Connected || entry->imgShow.empty()) return;
  renderBG->enabled = true;
  numberToshow = numberToshow + 1 == 5 ? 1 : numberToshow + 1;
  std::vector<std::string> ids = splitAll(entry->link, ",");
  const int w = entry->imgShow.imageWidth, h = entry->imgShow.imageHeight;
  // Quarters 1..4: lower left, lower right, upper left, upper right; identifiers are listed
  // in reading order (upper left first).
  static const int kIdentifier[4] = {2, 3, 0, 1};
  engine::PixelRect region = numberToshow == 1   ? lowerLeftQuarter(w, h)
                             : numberToshow == 2 ? lowerRightQuarter(w, h)
                             : numberToshow == 3 ? upperLeftQuarter(w, h)
                                                 : upperRightQuarter(w, h);
  engine::Sprite quarter = entry->imgShow;
  quarter.region = region;
  quarter.pivot = {0.5f, 0.5f};
  quarter.pixelsPerUnit = 100;
  render->sprite = quarter;
  const std::size_t id = static_cast<std::size_t>(kIdentifier[numberToshow - 1]);
  // A list shorter than four leaves a quarter without a game: it shows, but opens nothing.
  if (id >= ids.size()) {
    linkConnect.clear();
    myColl->enabled = false;
    return;
  }
  linkConnect = ids[id];
  myColl->enabled = true;
}

}  // namespace game
