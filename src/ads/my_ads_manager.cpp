#include "ads/my_ads_manager.h"

#include "engine/deployment.h"
#include "engine/log.h"
#include "shared/scene_names.h"

namespace game {

std::string MyAdsManager::BANNERID;
std::string MyAdsManager::INTERSTITITALID;
std::string MyAdsManager::myURL;
std::shared_ptr<engine::BannerAd> MyAdsManager::bannerView;
std::shared_ptr<engine::AdRequest> MyAdsManager::request;
std::shared_ptr<engine::InterstitialAd> MyAdsManager::interstitial;
int MyAdsManager::numAdsShow = 0;
bool MyAdsManager::settingsRead = false;

void MyAdsManager::describe(engine::Describe<MyAdsManager>& d) {
  using engine::json;
  d.op("NextScreen", &MyAdsManager::NextScreen);
  d.switchesTo(scenes::kHome, "NextScreen");
  d.classValue("BANNERID", [] { return json(BANNERID); }, [] { BANNERID.clear(); settingsRead = false; });
  d.classValue("INTERSTITITALID", [] { return json(INTERSTITITALID); }, [] { INTERSTITITALID.clear(); });
  d.classValue("myURL", [] { return json(myURL); }, [] { myURL.clear(); });
  d.classValue("bannerView", [] { return bannerView ? json("banner") : json(nullptr); }, [] { bannerView.reset(); });
  d.classValue("request", [] { return request ? json("default request") : json(nullptr); }, [] { request.reset(); });
  d.classValue(
      "interstitial",
      [] { return interstitial ? json{{"loaded", interstitial->isLoaded()}} : json(nullptr); },
      [] { interstitial.reset(); });
  d.classValue("numAdsShow", [] { return json(numAdsShow); }, [] { numAdsShow = 0; });
}

std::string MyAdsManager::publisherSearchLink(const std::string& publisherName) {
  static const char* hex = "0123456789ABCDEF";
  std::string q;
  for (unsigned char c : publisherName) {
    if (c == ' ') {
      q += '+';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_') {
      q += static_cast<char>(c);
    } else {
      q += '%';
      q += hex[c >> 4];
      q += hex[c & 15];
    }
  }
  return "market://search?q=pub:" + q;
}

void MyAdsManager::readSettings(engine::World& world) {
  if (settingsRead) return;
  settingsRead = true;
  const engine::Deployment& d = world.deployment();
  BANNERID = d.text("bannerUnitId");
  INTERSTITITALID = d.text("interstitialUnitId");
  myURL = publisherSearchLink(d.text("publisherName"));
}

engine::AdProvider& MyAdsManager::provider(engine::World& world) {
  if (engine::AdProvider* p = world.ads()) return *p;
  static engine::NoAds none;
  static bool told = false;
  if (!told) {
    told = true;
    engine::logEngine("no ad provider in this run: the banner and the interstitial stay empty");
  }
  return none;
}

bool MyAdsManager::InterstitialLoaded() { return interstitial && interstitial->isLoaded(); }

bool MyAdsManager::InterstitialGate() { return numAdsShow <= 3 && InterstitialLoaded(); }

void MyAdsManager::ShowMoreGame(engine::World& world) {
  readSettings(world);
  world.device().openLink(myURL);
}

void MyAdsManager::ShowBanner(engine::World& world) {
  if (world.device().inEditor()) return;
  if (!bannerView) throw engine::MissingReference("MyAdsManager.bannerView");
  bannerView->show();
}

void MyAdsManager::HideBanner(engine::World& world) {
  if (world.device().inEditor()) return;
  if (!bannerView) throw engine::MissingReference("MyAdsManager.bannerView");
  bannerView->hide();
}

void MyAdsManager::ShowInterStitial(engine::World& world) {
  if (world.device().inEditor()) return;
  if (!InterstitialGate()) return;
  interstitial->show();
  ++numAdsShow;
}

void MyAdsManager::subscribe(engine::World& world, engine::InterstitialAd& ad) {
  engine::World* w = &world;
  ad.onClosed([w](engine::InterstitialAd& sender, const engine::AdEventArgs& args) {
    HandleInterstitialClosed(*w, sender, args);
  });
}

void MyAdsManager::HandleInterstitialClosed(engine::World& world, engine::InterstitialAd& /*sender*/,
                                            const engine::AdEventArgs& /*args*/) {
  world.post([&world] { replaceInterstitial(world); });
}

void MyAdsManager::replaceInterstitial(engine::World& world) {
  interstitial = provider(world).createInterstitial(INTERSTITITALID);
  subscribe(world, *interstitial);
  interstitial->load(engine::AdRequest{});
  engine::logLine("close called");
}

void MyAdsManager::onCreated() {
  createAds();
  // Hidden before the scene's first frame, at its load: a FullScreen of the same scene then
  // shows the banner in its first frame whatever the order of the two objects.
  HideBanner(world());
}

void MyAdsManager::createAds() {
  if (bannerView) return;
  readSettings(world());
  engine::AdProvider& ads = provider(world());
  bannerView = ads.createBanner(BANNERID, engine::AdSize::SmartBanner, engine::AdPosition::Top);
  request = std::make_shared<engine::AdRequest>();
  bannerView->load(*request);
  interstitial = ads.createInterstitial(INTERSTITITALID);
  subscribe(world(), *interstitial);
  interstitial->load(engine::AdRequest{});
}

void MyAdsManager::NextScreen() { world().switchScene(scenes::kHome); }

}  // namespace game
