#include "backend/web/web_device.h"

#include "backend/web/page_calls.h"
#include "engine/link_policy.h"
#include "engine/log.h"

namespace engine::web {
WebDevice::WebDevice(bool allowHttp, std::string storeWebDetailsUrl)
    : allowHttp_(allowHttp), storeWeb_(std::move(storeWebDetailsUrl)) {}

bool WebDevice::networkReachable() { return ld_page_online() != 0; }

bool WebDevice::openLink(const std::string& url) {
  LinkCheck check = checkLink(url, allowHttp_);
  if (!check.allowed) {
    logRefusedLink(url, check.reason);
    return false;
  }
  std::string target = url;
  if (url.starts_with("market://")) {
    const std::string id = marketDetailsId(url);
    if (id.empty()) {
      logRefusedLink(url, "a store app's link, and a browser has no store app");
      return false;
    }
    // The page link is built from a deployment setting: it is held to the same policy.
    target = storeWeb_ + id;
    if (LinkCheck page = checkLink(target, allowHttp_); !page.allowed) {
      logRefusedLink(target, "store web page: " + page.reason);
      return false;
    }
  }
  // Recorded before the browser is asked, so a link whose tab is refused is in the list as well.
  opened.push_back(target);
  logEngineNote("opening " + target);
  if (!ld_page_open_tab(target.c_str())) {
    // The line carries the target without its user info, cut to 120 characters.
    logEngine("the browser did not open a tab for " + withoutUserInfo(target).substr(0, 120));
    return false;
  }
  return true;
}

}  // namespace engine::web
