#include "shell/quit_dialog.h"

#include "ads/my_ads_manager.h"
#include "engine/deployment.h"
#include "engine/log.h"
#include "promo/app_in_app_getter.h"
#include "services/test_connect.h"
#include "shell/dialogs.h"

namespace game {

std::string storeDetailsLink(const std::string& storeId) { return "market://details?id=" + storeId; }

namespace {
Ref<TestConnect> probeOfServiceObject(engine::World& world, const char* label) {
  Ref<TestConnect> r = world.find("LoadAdsApp", "LoadAdsApp")->get<TestConnect>(label);
  r.require();
  return r;
}
}  // namespace

// ---- DialogQuit ----

void DialogQuit::describe(engine::Describe<DialogQuit>& d) {
  d.field("rateButt", &DialogQuit::rateButt);
  d.field("bg1", &DialogQuit::bg1);
  d.field("bg2", &DialogQuit::bg2);
  d.field("frames", &DialogQuit::frames);
  d.field("no1", &DialogQuit::no1);
  d.field("no2", &DialogQuit::no2);
  d.field("yes1", &DialogQuit::yes1);
  d.field("yes2", &DialogQuit::yes2);
  d.field("img1", &DialogQuit::img1);
  d.field("img2", &DialogQuit::img2);
  d.state("Connect", &DialogQuit::Connect);
  d.op("QuitGame", &DialogQuit::QuitGame);
  d.op("ContinueGame", &DialogQuit::ContinueGame);
  d.op("MoreGame", &DialogQuit::MoreGame);
  d.op("disableA", &DialogQuit::disableA);
  d.classValue("myURL", &ClassWide::myURL);
}

const std::string& DialogQuit::storeId(engine::World& world) {
  std::optional<std::string>& myURL = world.classValues().of<DialogQuit>().myURL;
  if (!myURL) {
    myURL = world.deployment().text("gameStoreId");
    if (myURL->empty()) engine::logEngine("the deployment has no \"gameStoreId\": the rate button has no store page");
  }
  return *myURL;
}

void DialogQuit::layoutWithPromotion() {
  bg2->setActive(false);
  bg1->setActive(true);
  rateButt->setActive(true);
  frames->setActive(true);
  no1->setActive(true);
  yes1->setActive(true);
  no2->setActive(false);
  yes2->setActive(false);
  img1->setActive(true);
  img2->setActive(true);
}

void DialogQuit::layoutWithoutPromotion() {
  rateButt->setActive(false);
  bg1->setActive(false);
  bg2->setActive(true);
  frames->setActive(false);
  no1->setActive(false);
  yes1->setActive(false);
  no2->setActive(true);
  yes2->setActive(true);
}

void DialogQuit::onCreated() {
  storeId(world());
  Connect = probeOfServiceObject(world(), "Connect");
  if (Connect->Connected) {
    layoutWithPromotion();
  } else {
    layoutWithoutPromotion();
    img1->setActive(false);
    img2->setActive(false);
  }
}

void DialogQuit::onActivated() {
  if (Connect->Connected) {
    layoutWithPromotion();
    img1->get<AppInAppAdsZoneB>("img1's AppInAppAdsZoneB")->ShowAds();
    img2->get<AppInAppAdsZoneB>("img2's AppInAppAdsZoneB")->ShowAds();
    return;
  }
  layoutWithoutPromotion();
  if (img1->activeInScene()) img1->get<AppInAppAdsZoneB>("img1's AppInAppAdsZoneB")->disableShit();
  if (img2->activeInScene()) img2->get<AppInAppAdsZoneB>("img2's AppInAppAdsZoneB")->disableShit();
  img1->setActive(false);
  img2->setActive(false);
}

void DialogQuit::onDeactivated() { world().releaseGameStop(kStopHolder); }

void DialogQuit::QuitGame() {
  world().releaseGameStop(kStopHolder);
  world().device().quit();
}

void DialogQuit::ContinueGame() {
  world().releaseGameStop(kStopHolder);
  if (world().find("Main Camera", "Main Camera")->get<FullScreen>("Main Camera's FullScreen")->EnableBanner)
    MyAdsManager::ShowBanner(world());
  self().setActive(false);
}

void DialogQuit::MoreGame() { world().device().openLink(storeDetailsLink(storeId(world()))); }

void DialogQuit::disableA() { layoutWithoutPromotion(); }

// ---- AppInAppAdsZoneB ----

void AppInAppAdsZoneB::describe(engine::Describe<AppInAppAdsZoneB>& d) {
  d.state("render", &AppInAppAdsZoneB::render);
  d.state("myColl", &AppInAppAdsZoneB::myColl);
  d.state("Connect", &AppInAppAdsZoneB::Connect);
  d.field("linkConnect", &AppInAppAdsZoneB::linkConnect);
  d.op("ShowAds", &AppInAppAdsZoneB::ShowAds);
  d.op("disableShit", &AppInAppAdsZoneB::disableShit);
}

void AppInAppAdsZoneB::onCreated() {
  Connect = probeOfServiceObject(world(), "Connect");
  render = self().get<engine::SpriteDrawing>("render");
  myColl = self().get<engine::Collider>("myColl");
}

void AppInAppAdsZoneB::fetchMissing() {
  if (!Connect) Connect = probeOfServiceObject(world(), "Connect");
  if (!render) render = self().get<engine::SpriteDrawing>("render");
  if (!myColl) myColl = self().get<engine::Collider>("myColl");
}

void AppInAppAdsZoneB::ShowAds() {
  if (myColl) myColl->enabled = false;
  GameSlot game = AppInAppGetter::of(world()).GetGame_ZoneB(world().random());
  fetchMissing();
  if (game && !game->link.empty() && Connect->Connected && !game->imgShow.empty()) {
    render->sprite = game->imgShow;
    myColl->enabled = true;
    linkConnect = game->link;
    render->enabled = true;
    return;
  }
  world().find("DialogQuit", "DialogQuit")->get<DialogQuit>("DialogQuit's DialogQuit")->disableA();
}

void AppInAppAdsZoneB::disableShit() {
  if (!render) render = self().get<engine::SpriteDrawing>("render");
  if (!myColl) myColl = self().get<engine::Collider>("myColl");
  render->enabled = false;
  myColl->enabled = false;
}

void AppInAppAdsZoneB::onPressed() { world().device().openLink(storeDetailsLink(linkConnect)); }

// ---- MoreGame ----

void MoreGame::describe(engine::Describe<MoreGame>& d) { d.field("myURL", &MoreGame::myURL); }

void MoreGame::onCreated() {
  if (!myURL) myURL = world().deployment().text("storeGamesPage");
}

void MoreGame::onPressed() { world().device().openLink(myURL.value()); }

}  // namespace game
