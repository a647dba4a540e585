#include "web/web_platform.h"

#include "backend/web/indexeddb_settings.h"
#include "backend/web/inline_workers.h"
#include "backend/web/web_device.h"
#include "backend/web/web_downloads.h"
#include "engine/download_settings.h"
#include "engine/log.h"

namespace app {

Platform webPlatform() {
  Platform p;
  // A page has its console only: the warnings go there (stderr), every line when verbose.
  p.startLog = [](const Options& o) { engine::configureLog({.toStderr = true, .verbose = o.verbose}); };
  p.services = [](const Options&, const engine::Deployment& deployment) {
    PlatformServices s;
    s.settings = std::make_unique<engine::SettingsStore>(std::make_unique<engine::web::IndexedDbSettings>());
    s.workers = std::make_unique<engine::web::InlineWorkers>();
    s.downloads = std::make_unique<engine::web::WebDownloads>(engine::downloadLimitsFrom(deployment));
    auto device = std::make_unique<engine::web::WebDevice>(
        deployment.flag("allowHttp", false), deployment.text("storeWebDetailsUrl", "https://store.example/details?id="));
    s.quitRequested = [d = device.get()] { return d->quitRequested; };
    s.device = std::move(device);
    s.threads = false;
    return s;
  };
  return p;
}

}  // namespace app
