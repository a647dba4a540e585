#include "promo/app_in_app_getter.h"

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace game {

namespace {

engine::json slotsJson(const std::vector<GameSlot>& games) {
  engine::json a = engine::json::array();
  for (const auto& g : games) {
    // An empty slot is written as null, so positions in the dump match slot numbers.
    if (!g)
      a.push_back(nullptr);
    else
      a.push_back({{"link", g->link}, {"imgShow", g->imgShow.empty() ? engine::json(nullptr) : engine::json(g->imgShow.describe())}});
  }
  return a;
}

}  // namespace

// ---- PromotionZone ----

void PromotionZone::SetLength(int newLength) {
  length = newLength;
  games.assign(newLength > 0 ? static_cast<std::size_t>(newLength) : 0, nullptr);
}

void PromotionZone::Push(const std::string& IdApp, const engine::Sprite& imgAds) {
  if (games.empty()) {
    // Every downloader sizes its zone before it pushes; an unsized zone has no slot 0.
    engine::logEngine(std::string("promotion zone ") + name_ + " has no slots; entry \"" + IdApp + "\" dropped");
    return;
  }
  auto entry = std::make_shared<GameInit>(IdApp, imgAds);
  if (pushed < length && pushed < static_cast<int>(games.size())) {
    games[static_cast<std::size_t>(pushed)] = std::move(entry);
    ++pushed;
  } else {
    pushed = 0;
    games[0] = std::move(entry);
  }
}

GameSlot PromotionZone::At(int index) const {
  if (index < 0 || index >= length || index >= static_cast<int>(games.size())) return nullptr;
  return games[static_cast<std::size_t>(index)];
}

// ---- AppInAppGetter ----

AppInAppGetter& AppInAppGetter::of(engine::World& world) { return world.classValues().of<AppInAppGetter>(); }

GameSlot AppInAppGetter::GetGame_ZoneB(engine::Random& random) {
  return GetGame_ZoneB([&random](int lo, int hi) { return random.range(lo, hi); });
}

GameSlot AppInAppGetter::GetGame_ZoneB(const std::function<int(int, int)>& draw) {
  if (zoneB.length == 0) return nullptr;
  indexGame_ZoneB = draw(0, kZoneBPickSlots);
  ++checkForReapeat;
  if (checkForReapeat == 2) {
    checkForReapeat = 0;
    while (indexGame_ZoneB == prevZoneUsed) indexGame_ZoneB = draw(0, kZoneBRepickSlots);
  } else {
    prevZoneUsed = indexGame_ZoneB;
  }
  return zoneB.At(indexGame_ZoneB);
}

void AppInAppGetter::registerValues(engine::Registry& r) {
  // Each zone's slots, length and fill count under the names "games_zone<Z>", "LengthZone<Z>"
  // and "CountGameIDPush_Zone<Z>".
  auto zone = [&r](const std::string& z, PromotionZone AppInAppGetter::*member) {
    r.addClassValue<AppInAppGetter>("AppInAppGetter.games_zone" + z,
                                    [member](const AppInAppGetter& c) { return slotsJson((c.*member).games); });
    r.addClassValue<AppInAppGetter>("AppInAppGetter.LengthZone" + z,
                                    [member](const AppInAppGetter& c) { return (c.*member).length; });
    r.addClassValue<AppInAppGetter>("AppInAppGetter.CountGameIDPush_Zone" + z,
                                    [member](const AppInAppGetter& c) { return (c.*member).pushed; });
  };
  zone("AC", &AppInAppGetter::zoneAC);
  zone("B", &AppInAppGetter::zoneB);
  zone("ACEnd", &AppInAppGetter::zoneACEnd);
  r.addClassValue<AppInAppGetter>("AppInAppGetter.indexGame_ZoneB", [](const AppInAppGetter& c) { return c.indexGame_ZoneB; });
  r.addClassValue<AppInAppGetter>("AppInAppGetter.checkForReapeat", [](const AppInAppGetter& c) { return c.checkForReapeat; });
  r.addClassValue<AppInAppGetter>("AppInAppGetter.prevZoneUsed", [](const AppInAppGetter& c) { return c.prevZoneUsed; });
}

}  // namespace game
