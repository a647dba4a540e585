#include "promo/load_ads_in_app.h"

#include "engine/downloads.h"
#include "engine/log.h"
#include "promo/app_in_app_getter.h"
#include "promo/remote_text.h"
#include "promo/runtime_picture.h"

namespace game {

void LoadAdsInApp::describe(engine::Describe<LoadAdsInApp>& d) {
  d.state("linkID", &LoadAdsInApp::storeId);
  d.state("linkImg", &LoadAdsInApp::pictureUrl);
  d.state("ListDatagame", &LoadAdsInApp::entries);
  d.state("ListDatagameEnd", &LoadAdsInApp::endEntries);
  d.state("linkIDEnd", &LoadAdsInApp::endStoreId);
  d.state("linkImgEnd", &LoadAdsInApp::endPictureUrl);
  d.state("indexGame", &LoadAdsInApp::nextEntry);
}

void LoadAdsInApp::onCreated() { world().keepAcrossScenes(self()); }

void LoadAdsInApp::ParseDataServer(const std::string& id, const std::string& picture) {
  entries = splitAll(id + "###" + picture + "|", "|");
  AppInAppGetter::of(world()).zoneAC.SetLength(static_cast<int>(entries.size()));
  ParseDataGame();
}

void LoadAdsInApp::ParseDataServerEnd(const std::string& id, const std::string& picture) {
  endEntries = splitAll(id + "###" + picture + "|", "|");
  AppInAppGetter::of(world()).zoneACEnd.SetLength(static_cast<int>(endEntries.size()));
  ParseDataGameEnd();
}

void LoadAdsInApp::ParseDataGame() {
  if (nextEntry < 0 || nextEntry >= static_cast<int>(entries.size())) return;
  std::vector<std::string> parts = splitAll(entries[static_cast<std::size_t>(nextEntry)], "###");
  if (parts.size() < 2) {
    engine::logEngine("LoadAdsInApp: zone AC item " + std::to_string(nextEntry) + " names no picture");
    return;
  }
  storeId = parts[0];
  pictureUrl = parts[1];
  ++nextEntry;
  downloadImage(pictureUrl, "WaitForGetImage", [this](const engine::DownloadResult& r) {
    if (!r.ok || !r.image) {
      AppInAppGetter::of(world()).zoneAC.Push("", engine::Sprite{});
      return;
    }
    AppInAppGetter::of(world()).zoneAC.Push(storeId, engine::Sprite::fromImage(r.image));
  });
}

void LoadAdsInApp::ParseDataGameEnd() {
  std::vector<std::string> parts = splitAll(endEntries.at(0), "###");
  // ParseDataServerEnd always builds two items, the first holding "###"; parts[1] exists.
  endStoreId = parts[0];
  endPictureUrl = parts[1];
  downloadImage(endPictureUrl, "WaitForGetImageEnd", [this](const engine::DownloadResult& r) {
    if (!r.ok || !r.image) {
      AppInAppGetter::of(world()).zoneACEnd.Push("", engine::Sprite{});
      return;
    }
    AppInAppGetter::of(world()).zoneACEnd.Push(endStoreId, engine::Sprite::fromImage(r.image));
  });
}

}  // namespace game
