// The zone B document (a small XML file naming store identifiers and one picture of four
// quarters), as the downloader hands it on: only documents of under 1000 characters are read.
// Then the quit dialog's reader draws from zone B a few times.
// Properties: never crashes; a refused document gives at most one diagnostic line; zone B
// never gets more slots than the document has characters, and no entry without a picture.
#include <string>

#include "promo/app_in_app_getter.h"
#include "promo/load_ads_in_app_zone_b.h"
#include "promo/remote_text.h"
#include "support/fuzz_support.h"

namespace {

const char* kServiceScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
  {"prefab": "prefabs/load-ads-app.json"}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string document(fuzzsupport::bytesOf(data, size));
  const std::size_t characters = game::characterCount(document);
  if (characters >= 1000) return 0;  // refused before reading

  fuzzsupport::GameWorld g;  // also resets the catalogue
  g.world->loadSceneText("Service", kServiceScene);
  auto* zoneB = g.world->findPath("LoadAdsApp")->find<game::LoadAdsInApp_ZoneB>();
  FUZZ_CHECK(zoneB != nullptr, "the service object has no LoadAdsInApp_ZoneB");

  engine::startLogCapture();
  zoneB->ParseDataServer(document);
  g.world->step();  // the picture download finishes (as failed: no downloads in this run)
  const auto lines = engine::stopLogCapture();
  std::size_t diagnostics = 0;
  for (const auto& l : lines) diagnostics += l.find("LoadAdsInApp_ZoneB:") != std::string::npos;
  FUZZ_CHECK(diagnostics <= 1, std::to_string(diagnostics) + " diagnostic lines for one document");

  game::AppInAppGetter& catalogue = game::AppInAppGetter::of(*g.world);
  const game::PromotionZone& zone = catalogue.zoneB;
  FUZZ_CHECK(zone.length >= 0 && static_cast<std::size_t>(zone.length) <= characters + 1,
             "zone B sized " + std::to_string(zone.length) + " from " + std::to_string(characters) + " characters");
  for (const auto& slot : zone.games) FUZZ_CHECK(slot == nullptr, "an entry went in without a picture");
  for (int draw = 0; draw < 6; ++draw) {
    const game::GameSlot slot = catalogue.GetGame_ZoneB(g.world->random());
    FUZZ_CHECK(slot == nullptr, "zone B gave an entry without a picture");
  }
  return 0;
}
