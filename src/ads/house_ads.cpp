/*
 * Shows one picture out of a list and opens the link at the same index when pressed. `offer` is
 * the index that ties the two lists together, so their entries must be in the same order.
 */
#include "ads/house_ads.h"

#include "engine/log.h"

namespace game {

namespace {
constexpr int kOffers = 6;

template <class T>
const T& entry(const std::vector<T>& list, int i, const char* field) {
  // Also catches a negative index before the cast would turn it into a huge one.
  if (i < 0 || i >= static_cast<int>(list.size()))
    throw engine::MissingReference(std::string(field) + "[" + std::to_string(i) + "]");
  return list[static_cast<std::size_t>(i)];
}
}  // namespace

void Ads::describe(engine::Describe<Ads>& d) {
  d.field("sprites", &Ads::sprites);
  d.field("url", &Ads::url);
  d.state("next", &Ads::offer);
}

void Ads::showPicture() {
  self().get<engine::SpriteDrawing>("sprite drawing")->sprite = entry(sprites, offer, "sprites");
}

void Ads::onFirstFrame() {
  offer = world().random().range(0, kOffers);
  showPicture();
}

void Ads::onFrame() {
  if (!world().backKeyDown()) return;
  // Draws until the number differs from the current one, which can only end while kOffers is above
  // 1.
  int pick = offer;
  while (pick == offer) pick = world().random().range(0, kOffers);
  offer = pick;
  showPicture();
}

void Ads::onPressed() {
  const std::string& link = entry(url, offer, "url");
  world().device().openLink(link);
  engine::logLine("gdfjgfdk" + link);
}

}  // namespace game
