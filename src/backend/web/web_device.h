#pragma once
// The device services of a page. Links pass the link policy, then open in a new tab with no
// way back to the game's page; a store details link opens as the store's web page (setting
// storeWebDetailsUrl + identifier, held to the same policy), since a browser has no store
// app. Reachability is the browser's own (navigator.onLine). Quitting stops the frames and
// lets the page say so.
#include <string>
#include <vector>

#include "engine/device.h"

namespace engine::web {

class WebDevice final : public Device {
 public:
  WebDevice(bool allowHttp, std::string storeWebDetailsUrl);
  bool openLink(const std::string& url) override;
  void quit() override { quitRequested = true; }
  bool networkReachable() override;

  bool quitRequested = false;
  std::vector<std::string> opened;  ///< links handed to the browser

 private:
  bool allowHttp_;
  std::string storeWeb_;
};

}  // namespace engine::web
