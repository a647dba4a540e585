#include "promo/load_ads_in_app.h"

#include "engine/downloads.h"
#include "engine/log.h"
#include "promo/app_in_app_getter.h"
#include "promo/remote_text.h"
#include "promo/runtime_picture.h"

namespace game {

void LoadAdsInApp::describe(engine::Describe<LoadAdsInApp>& d) {
  d.state("linkID", &LoadAdsInApp::linkID);
  d.state("linkImg", &LoadAdsInApp::linkImg);
  d.state("ListDatagame", &LoadAdsInApp::ListDatagame);
  d.state("ListDatagameEnd", &LoadAdsInApp::ListDatagameEnd);
  d.state("linkIDEnd", &LoadAdsInApp::linkIDEnd);
  d.state("linkImgEnd", &LoadAdsInApp::linkImgEnd);
  d.state("indexGame", &LoadAdsInApp::indexGame);
}

void LoadAdsInApp::onCreated() { world().keepAcrossScenes(self()); }

void LoadAdsInApp::ParseDataServer(const std::string& gifID1, const std::string& gifimg1) {
  ListDatagame = splitAll(gifID1 + "###" + gifimg1 + "|", "|");
  AppInAppGetter::of(world()).zoneAC.SetLength(static_cast<int>(ListDatagame.size()));
  ParseDataGame();
}

void LoadAdsInApp::ParseDataServerEnd(const std::string& gifID1, const std::string& gifimg1) {
  ListDatagameEnd = splitAll(gifID1 + "###" + gifimg1 + "|", "|");
  AppInAppGetter::of(world()).zoneACEnd.SetLength(static_cast<int>(ListDatagameEnd.size()));
  ParseDataGameEnd();
}

void LoadAdsInApp::ParseDataGame() {
  if (indexGame < 0 || indexGame >= static_cast<int>(ListDatagame.size())) return;
  std::vector<std::string> parts = splitAll(ListDatagame[static_cast<std::size_t>(indexGame)], "###");
  if (parts.size() < 2) {
    engine::logEngine("LoadAdsInApp: zone AC item " + std::to_string(indexGame) + " names no picture");
    return;
  }
  linkID = parts[0];
  linkImg = parts[1];
  ++indexGame;
  downloadImage(linkImg, "WaitForGetImage", [this](const engine::DownloadResult& r) {
    if (!r.ok || !r.image) {
      AppInAppGetter::of(world()).zoneAC.Push("", engine::Sprite{});
      return;
    }
    AppInAppGetter::of(world()).zoneAC.Push(linkID, engine::Sprite::fromImage(r.image));
  });
}

void LoadAdsInApp::ParseDataGameEnd() {
  std::vector<std::string> parts = splitAll(ListDatagameEnd.at(0), "###");
  // ParseDataServerEnd always builds two items, the first holding "###"; parts[1] exists.
  linkIDEnd = parts[0];
  linkImgEnd = parts[1];
  downloadImage(linkImgEnd, "WaitForGetImageEnd", [this](const engine::DownloadResult& r) {
    if (!r.ok || !r.image) {
      AppInAppGetter::of(world()).zoneACEnd.Push("", engine::Sprite{});
      return;
    }
    AppInAppGetter::of(world()).zoneACEnd.Push(linkIDEnd, engine::Sprite::fromImage(r.image));
  });
}

}  // namespace game
