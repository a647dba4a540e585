#include "app/desktop_platform.h"

#include <filesystem>

#include "backend/desktop/curl_downloads.h"
#include "backend/desktop/desktop_device.h"
#include "backend/desktop/log_file.h"
#include "backend/desktop/settings_file.h"
#include "backend/desktop/worker_pool.h"
#include "backend/sdl/image_decode.h"
#include "backend/test_ads/test_ad_screen.h"
#include "engine/download_settings.h"
#include "engine/log.h"

namespace app {
namespace {

/// --data-dir, else the player's data folder; none while checking content, which touches
/// nothing of the player's (no settings file, no log file).
std::string dataDirOf(const Options& o) {
  if (o.checkContent) return "";
  return o.dataDir.empty() ? engine::desktop::defaultDataDir() : o.dataDir;
}

}  // namespace

Platform desktopPlatform(bool reallyOpenLinks) {
  Platform p;
  p.startLog = [](const Options& o) {
    const std::string dataDir = dataDirOf(o);
    std::string logFile = o.logFile;
    if (logFile.empty() && !dataDir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(dataDir, ec);
      logFile = dataDir + "/laundry-day.log";
    }
    engine::LogOptions log{.toStderr = true, .verbose = o.verbose};
    if (!o.checkContent && !logFile.empty()) log.sink = std::make_shared<engine::desktop::LogFile>(logFile);
    engine::configureLog(log);
  };
  p.services = [reallyOpenLinks](const Options& o, const engine::Deployment& deployment,
                                 const engine::Content& content) {
    PlatformServices s;
    s.settings = std::make_unique<engine::SettingsStore>(
        engine::desktop::openSettingsFile(engine::desktop::settingsFileIn(dataDirOf(o))));
    // Two workers, started when first needed: pictures arrive a few at a time, and the frame
    // thread keeps a core of its own on a small phone.
    auto workers = std::make_unique<engine::desktop::WorkerPool>(2, engine::sdl::releaseDecoderThreadState);
    s.downloads = std::make_unique<engine::desktop::CurlDownloads>(engine::downloadLimitsFrom(deployment), workers.get());
    s.workers = std::move(workers);
    auto device = std::make_unique<engine::desktop::DesktopDevice>(
        reallyOpenLinks, deployment.flag("allowHttp", false),
        deployment.text("storeWebDetailsUrl", "https://store.example/details?id="), deployment.text("probeUrl", ""));
    s.quitRequested = [d = device.get()] { return d->quitRequested; };
    s.device = std::move(device);
    // Test creatives; headless runs and the bot have nobody to close an interstitial.
    s.ads = std::make_unique<engine::test_ads::TestAdScreen>(
        engine::test_ads::TestAdsOptions::fromDeployment(deployment, /*autoClose=*/o.headless || o.autoplay), content);
    return s;
  };
  return p;
}

}  // namespace app
