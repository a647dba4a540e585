/*
 * Lays out the quit dialog with two promoted games or without them, depending on whether the
 * connection probe on LoadAdsApp reports Connected. Each activation reads the probe afresh and,
 * when connected, has both tiles pick a game; a tile that gets no usable one calls back into the
 * dialog for the plain layout. The tiles, the dialog's MoreGame operation and the MoreGame class
 * open their links through the device.
 */
#include "shell/quit_dialog.h"

#include "ads/my_ads_manager.h"
#include "engine/deployment.h"
#include "engine/log.h"
#include "promo/app_in_app_getter.h"
#include "services/test_connect.h"
#include "shell/dialogs.h"

namespace game {

// The "market:" prefix is what ParentalGate::onCreated looks for to say that a link opens the app
// store.
std::string storeDetailsLink(const std::string& storeId) { return "market://details?id=" + storeId; }

namespace {
Ref<TestConnect> probeOfServiceObject(engine::World& world, const char* label) {
  Ref<TestConnect> r = world.find("LoadAdsApp")->get<TestConnect>(label);
  r.require();
  return r;
}
}  // namespace

// ---- DialogQuit ----

void DialogQuit::describe(engine::Describe<DialogQuit>& d) {
  d.field("rateButt", &DialogQuit::rateButton);
  d.field("bg1", &DialogQuit::promotionBackground);
  d.field("bg2", &DialogQuit::plainBackground);
  d.field("frames", &DialogQuit::tileFrames);
  d.field("no1", &DialogQuit::promotionNo);
  d.field("no2", &DialogQuit::plainNo);
  d.field("yes1", &DialogQuit::promotionYes);
  d.field("yes2", &DialogQuit::plainYes);
  d.field("img1", &DialogQuit::tile1);
  d.field("img2", &DialogQuit::tile2);
  d.state("Connect", &DialogQuit::probe);
  d.op("QuitGame", &DialogQuit::QuitGame);
  d.op("ContinueGame", &DialogQuit::ContinueGame);
  d.op("MoreGame", &DialogQuit::MoreGame);
  d.op("disableA", &DialogQuit::layoutWithoutPromotion);
  d.classValue("myURL", &ClassWide::myURL);
}

// Reads the deployment once per run: an empty text still counts as a value, so the log line
// appears a single time and later calls return the empty id.
const std::string& DialogQuit::storeId(engine::World& world) {
  std::optional<std::string>& myURL = world.classValues().of<DialogQuit>().myURL;
  if (!myURL) {
    myURL = world.deployment().text("gameStoreId");
    if (myURL->empty()) engine::logEngine("the deployment has no \"gameStoreId\": the rate button has no store page");
  }
  return *myURL;
}

void DialogQuit::layoutWithPromotion() {
  plainBackground->setActive(false);
  promotionBackground->setActive(true);
  rateButton->setActive(true);
  tileFrames->setActive(true);
  promotionNo->setActive(true);
  promotionYes->setActive(true);
  plainNo->setActive(false);
  plainYes->setActive(false);
  tile1->setActive(true);
  tile2->setActive(true);
}

// Leaves tile1 and tile2 as they are, unlike layoutWithPromotion; onCreated and onActivated switch
// them off themselves.
void DialogQuit::layoutWithoutPromotion() {
  rateButton->setActive(false);
  promotionBackground->setActive(false);
  plainBackground->setActive(true);
  tileFrames->setActive(false);
  promotionNo->setActive(false);
  promotionYes->setActive(false);
  plainNo->setActive(true);
  plainYes->setActive(true);
}

void DialogQuit::onCreated() {
  // Called for its effect alone: a lack of the id is logged when the dialog is created, not at the
  // first tap.
  storeId(world());
  probe = probeOfServiceObject(world(), "Connect");
  if (probe->Connected) {
    layoutWithPromotion();
  } else {
    layoutWithoutPromotion();
    tile1->setActive(false);
    tile2->setActive(false);
  }
}

void DialogQuit::onActivated() {
  if (probe->Connected) {
    layoutWithPromotion();
    tile1->get<AppInAppAdsZoneB>("img1's AppInAppAdsZoneB")->ShowAds();
    tile2->get<AppInAppAdsZoneB>("img2's AppInAppAdsZoneB")->ShowAds();
    return;
  }
  layoutWithoutPromotion();
  // Has to come before the tile is deactivated: afterwards activeInScene would be false and
  // hideTile would be skipped.
  if (tile1->activeInScene()) tile1->get<AppInAppAdsZoneB>("img1's AppInAppAdsZoneB")->hideTile();
  if (tile2->activeInScene()) tile2->get<AppInAppAdsZoneB>("img2's AppInAppAdsZoneB")->hideTile();
  tile1->setActive(false);
  tile2->setActive(false);
}

// Also lifts the stop when the dialog is hidden by something other than its own buttons.
void DialogQuit::onDeactivated() { world().releaseGameStop(kStopHolder); }

void DialogQuit::QuitGame() {
  world().releaseGameStop(kStopHolder);
  world().device().quit();
}

void DialogQuit::ContinueGame() {
  world().releaseGameStop(kStopHolder);
  if (world().find("Main Camera")->get<FullScreen>("Main Camera's FullScreen")->EnableBanner)
    MyAdsManager::ShowBanner(world());
  self().setActive(false);
}

void DialogQuit::MoreGame() { world().device().openLink(storeDetailsLink(storeId(world()))); }

// ---- AppInAppAdsZoneB ----

void AppInAppAdsZoneB::describe(engine::Describe<AppInAppAdsZoneB>& d) {
  d.state("render", &AppInAppAdsZoneB::drawing);
  d.state("myColl", &AppInAppAdsZoneB::tapArea);
  d.state("Connect", &AppInAppAdsZoneB::probe);
  d.field("linkConnect", &AppInAppAdsZoneB::shownStoreId);
  d.op("ShowAds", &AppInAppAdsZoneB::ShowAds);
  d.op("disableShit", &AppInAppAdsZoneB::hideTile);
}

void AppInAppAdsZoneB::onCreated() {
  probe = probeOfServiceObject(world(), "Connect");
  drawing = self().get<engine::SpriteDrawing>("render");
  tapArea = self().get<engine::Collider>("myColl");
}

// Fills just the empty references, so ShowAds does not depend on this tile's onCreated having run
// before the dialog calls it.
void AppInAppAdsZoneB::fetchMissing() {
  if (!probe) probe = probeOfServiceObject(world(), "Connect");
  if (!drawing) drawing = self().get<engine::SpriteDrawing>("render");
  if (!tapArea) tapArea = self().get<engine::Collider>("myColl");
}

void AppInAppAdsZoneB::ShowAds() {
  // Taps stay off unless a game with a link and a picture is found and the probe is connected,
  // which keeps a tap from opening the id of an earlier choice.
  if (tapArea) tapArea->enabled = false;
  GameSlot game = AppInAppGetter::of(world()).GetGame_ZoneB(world().random());
  fetchMissing();
  if (game && !game->link.empty() && probe->Connected && !game->imgShow.empty()) {
    drawing->sprite = game->imgShow;
    tapArea->enabled = true;
    shownStoreId = game->link;
    drawing->enabled = true;
    return;
  }
  world().find("DialogQuit")->get<DialogQuit>("DialogQuit's DialogQuit")->layoutWithoutPromotion();
}

void AppInAppAdsZoneB::hideTile() {
  if (!drawing) drawing = self().get<engine::SpriteDrawing>("render");
  if (!tapArea) tapArea = self().get<engine::Collider>("myColl");
  drawing->enabled = false;
  tapArea->enabled = false;
}

// The game's link is used here as a bare store id, not as a full address.
void AppInAppAdsZoneB::onPressed() { world().device().openLink(storeDetailsLink(shownStoreId)); }

// ---- MoreGame ----

void MoreGame::describe(engine::Describe<MoreGame>& d) { d.field("myURL", &MoreGame::myURL); }

void MoreGame::onCreated() {
  // A value already set wins over the deployment's. This has to run before a press, as value() in
  // onPressed throws on an unset optional.
  if (!myURL) myURL = world().deployment().text("storeGamesPage");
}

void MoreGame::onPressed() { world().device().openLink(myURL.value()); }

}  // namespace game
