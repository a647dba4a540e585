#pragma once
// The device services of a desktop run. Links pass the link policy, then go to the desktop's
// opener (xdg-open) as one argument, without a shell. A store details link opens through the
// desktop's handler for "market:" when one is registered, else as the store's web page
// (setting storeWebDetailsUrl + identifier; that page link passes the link policy too).
// Headless runs never open anything: they record and log what would have been opened.
// Each opener started is collected once it has ended (poll(), every frame, never waiting): one
// that ends with an error writes one warning line naming the link, and none is left behind as
// a zombie process.
#include <string>
#include <vector>

#include "engine/device.h"

namespace engine::desktop {

class DesktopDevice : public Device {
 public:
  DesktopDevice(bool reallyOpen, bool allowHttp, std::string storeWebDetailsUrl, std::string probeUrl);
  bool openLink(const std::string& url) override;
  void quit() override { quitRequested = true; }
  bool networkReachable() override;
  /// Collects the openers that have ended; warns about each that failed.
  void poll() override;

  bool quitRequested = false;
  std::vector<std::string> opened;  ///< links handed on (or, headless, that would have been)

 private:
  bool spawnOpener(const std::string& url);
  bool marketHandlerRegistered();
  bool reallyOpen_;
  bool allowHttp_;
  std::string storeWeb_;
  std::string probeUrl_;
  int marketHandler_ = -1;  ///< -1 unknown, 0 no, 1 yes
  struct Opener {
    int pid;
    std::string link;
  };
  std::vector<Opener> openers_;  ///< openers started and not yet collected
};

}  // namespace engine::desktop
