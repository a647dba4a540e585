#include "web/web_platform.h"

#include "backend/test_ads/test_ad_screen.h"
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
  p.services = [](const Options& o, const engine::Deployment& deployment, const engine::Content& content) {
    PlatformServices s;
    s.settings = std::make_unique<engine::SettingsStore>(std::make_unique<engine::web::IndexedDbSettings>());
    s.workers = std::make_unique<engine::web::InlineWorkers>();
    s.downloads = std::make_unique<engine::web::WebDownloads>(engine::downloadLimitsFrom(deployment));
    auto device = std::make_unique<engine::web::WebDevice>(
        deployment.flag("allowHttp", false), deployment.text("storeWebDetailsUrl", "https://store.example/details?id="));
    s.quitRequested = [d = device.get()] { return d->quitRequested; };
    s.device = std::move(device);
    // The test creatives; with no thread to deliver from, their notification comes on a
    // later frame.
    engine::test_ads::TestAdsOptions ads =
        engine::test_ads::TestAdsOptions::fromDeployment(deployment, /*autoClose=*/o.headless || o.autoplay);
    ads.deliveryThread = false;
    s.ads = std::make_unique<engine::test_ads::TestAdScreen>(std::move(ads), content);
    return s;
  };
  return p;
}

}  // namespace app
