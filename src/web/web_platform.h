#pragma once
// A page's platform: the log on the page's console, the stored settings in IndexedDB, no
// threads (jobs run on the frame thread), downloads through fetch, links in a new tab, the test ads.
#include "app/platform.h"

namespace app {

Platform webPlatform();

}  // namespace app
