#pragma once
// The desktop's platform: the log and the stored settings in the player's data folder, two
// worker threads, downloads over libcurl, links through xdg-open (only written down in
// headless runs, which never open anything), the test ads.
#include "app/platform.h"

namespace app {

Platform desktopPlatform(bool reallyOpenLinks);

}  // namespace app
