/*
 * Keeps one banner and one interstitial in class-wide state, so they outlast the object that made
 * them. The first onCreated() reads the settings, creates both ads and loads them; later ones find
 * them there and only hide the banner. When an interstitial is closed, its handler queues a
 * replacement, so a new one is loaded for the next showing. Showing and hiding do nothing in the
 * editor.
 */
#include "ads/my_ads_manager.h"

#include "engine/deployment.h"
#include "engine/log.h"
#include "shared/scene_names.h"

namespace game {

void MyAdsManager::describe(engine::Describe<MyAdsManager>& d) {
  using engine::json;
  d.op("NextScreen", &MyAdsManager::NextScreen);
  d.switchesTo(scenes::kHome, "NextScreen");
  d.classValue("BANNERID", &ClassWide::BANNERID);
  d.classValue("INTERSTITITALID", &ClassWide::INTERSTITITALID);
  d.classValue("myURL", &ClassWide::myURL);
  // The ad objects have no JSON form, so a label or their loaded state stands in, and null when
  // there is none.
  d.classValue("bannerView", [](const ClassWide& s) { return s.bannerView ? json("banner") : json(nullptr); });
  d.classValue("request", [](const ClassWide& s) { return s.request ? json("default request") : json(nullptr); });
  d.classValue("interstitial", [](const ClassWide& s) {
    return s.interstitial ? json{{"loaded", s.interstitial->isLoaded()}} : json(nullptr);
  });
  d.classValue("numAdsShow", &ClassWide::numAdsShow);
}

std::string MyAdsManager::publisherSearchLink(const std::string& publisherName) {
  static const char* hex = "0123456789ABCDEF";
  std::string q;
  // Unsigned, so that bytes above 127 give table indexes from 0 to 15. "Kite & Co" becomes
  // "Kite+%26+Co": "&" is 0x26, so the high half picks "2" and the low half "6". Text in UTF-8 is
  // escaped byte by byte.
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
  ClassWide& s = classWide(world);
  // Both createAds() and ShowMoreGame() call this, in either order; only the first call reads the
  // deployment.
  if (s.settingsRead) return;
  s.settingsRead = true;
  const engine::Deployment& d = world.deployment();
  s.BANNERID = d.text("bannerUnitId");
  s.INTERSTITITALID = d.text("interstitialUnitId");
  s.myURL = publisherSearchLink(d.text("publisherName"));
}

engine::AdProvider& MyAdsManager::provider(engine::World& world) {
  if (engine::AdProvider* p = world.ads()) return *p;
  // Static, because a reference to it is returned. The flag below keeps the message to one line
  // however often this is called.
  static engine::NoAds none;
  if (bool& told = classWide(world).toldNoProvider; !told) {
    told = true;
    engine::logEngine("no ad provider in this run: the banner and the interstitial stay empty");
  }
  return none;
}

bool MyAdsManager::InterstitialLoaded(engine::World& world) {
  const ClassWide& s = classWide(world);
  return s.interstitial && s.interstitial->isLoaded();
}

bool MyAdsManager::InterstitialGate(engine::World& world) {
  // The count rises after each showing, so counting from 0 the values 0, 1, 2 and 3 pass and a
  // fifth showing is refused.
  return classWide(world).numAdsShow <= 3 && InterstitialLoaded(world);
}

void MyAdsManager::ShowMoreGame(engine::World& world) {
  // The link may be wanted before any ads were created, so the settings are made sure of here.
  readSettings(world);
  world.device().openLink(classWide(world).myURL);
}

void MyAdsManager::ShowBanner(engine::World& world) {
  if (world.device().inEditor()) return;
  ClassWide& s = classWide(world);
  // A missing banner means that createAds() has not run in this world yet.
  if (!s.bannerView) throw engine::MissingReference("MyAdsManager.bannerView");
  s.bannerView->show();
}

void MyAdsManager::HideBanner(engine::World& world) {
  if (world.device().inEditor()) return;
  ClassWide& s = classWide(world);
  if (!s.bannerView) throw engine::MissingReference("MyAdsManager.bannerView");
  s.bannerView->hide();
}

void MyAdsManager::ShowInterStitial(engine::World& world) {
  if (world.device().inEditor()) return;
  if (!InterstitialGate(world)) return;
  ClassWide& s = classWide(world);
  // The gate has already checked that the interstitial exists and is loaded.
  s.interstitial->show();
  ++s.numAdsShow;
}

void MyAdsManager::subscribe(engine::World& world, engine::InterstitialAd& ad) {
  // The handler keeps this pointer, so the world must outlive the ad.
  engine::World* w = &world;
  ad.onClosed([w](engine::InterstitialAd& sender, const engine::AdEventArgs& args) {
    HandleInterstitialClosed(*w, sender, args);
  });
}

void MyAdsManager::HandleInterstitialClosed(engine::World& world, engine::InterstitialAd& /*sender*/,
                                            const engine::AdEventArgs& /*args*/) {
  // Put off rather than done here, because replacing the interstitial drops the very ad whose
  // handler is still running.
  world.post([&world] { replaceInterstitial(world); });
}

void MyAdsManager::replaceInterstitial(engine::World& world) {
  ClassWide& s = classWide(world);
  s.interstitial = provider(world).createInterstitial(s.INTERSTITITALID);
  // A handler belongs to one ad, so each replacement needs its own or the chain would stop after
  // one closing. It is attached before loading starts.
  subscribe(world, *s.interstitial);
  s.interstitial->load(engine::AdRequest{});
  engine::logLine("close called");
}

void MyAdsManager::onCreated() {
  // Has to come before HideBanner(), which throws when there is no banner.
  createAds();
  // Hidden before the scene's first frame, at its load: a FullScreen of the same scene then
  // shows the banner in its first frame whatever the order of the two objects.
  HideBanner(world());
}

void MyAdsManager::createAds() {
  ClassWide& s = classWide(world());
  // The banner doubles as the mark that both ads exist, so coming back to a scene does not create
  // them again.
  if (s.bannerView) return;
  // Fills in the unit ids that the two create calls below pass on.
  readSettings(world());
  engine::AdProvider& ads = provider(world());
  s.bannerView = ads.createBanner(s.BANNERID, engine::AdSize::SmartBanner, engine::AdPosition::Top);
  s.request = std::make_shared<engine::AdRequest>();
  s.bannerView->load(*s.request);
  s.interstitial = ads.createInterstitial(s.INTERSTITITALID);
  subscribe(world(), *s.interstitial);
  s.interstitial->load(engine::AdRequest{});
}

void MyAdsManager::NextScreen() { world().switchScene(scenes::kHome); }

}  // namespace game
