#include "app/runtime.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "backend/desktop/curl_downloads.h"
#include "backend/desktop/log_file.h"
#include "backend/desktop/settings_file.h"
#include "backend/sdl/image_decode.h"
#include "engine/download_settings.h"
#include "engine/log.h"
#include "game/behaviours.h"

namespace app {
namespace fs = std::filesystem;

std::string findContentDir(const std::string& option) {
  if (!option.empty()) return option;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path bin = exe.parent_path();
    for (fs::path candidate : {bin / "content", bin / ".." / "share" / "laundry-day" / "content", bin / ".." / ".." / "content"}) {
      if (fs::exists(candidate / "project.json", ec)) return fs::weakly_canonical(candidate, ec).string();
    }
  }
#ifdef LD_SOURCE_CONTENT_DIR
  return LD_SOURCE_CONTENT_DIR;
#else
  return "content";
#endif
}

Runtime::Runtime(const Options& o, engine::AudioOut* audio, bool reallyOpenLinks) : options(o) {
  contentDir = findContentDir(o.content);
  // Checking content touches nothing of the player's: no settings file, no log file.
  dataDir = o.checkContent ? "" : o.dataDir.empty() ? engine::desktop::defaultDataDir() : o.dataDir;
  std::string logFile = o.logFile;
  if (logFile.empty() && !dataDir.empty()) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    logFile = dataDir + "/laundry-day.log";
  }
  engine::LogOptions log{.toStderr = true, .verbose = o.verbose};
  if (!o.checkContent && !logFile.empty()) log.sink = std::make_shared<engine::desktop::LogFile>(logFile);
  engine::configureLog(log);
  content = std::make_unique<engine::Content>(contentDir);
  std::string deployFile = contentDir + "/settings.json";
  if (fs::exists(deployFile)) deployment.loadFile(deployFile);
  if (!o.settings.empty()) deployment.overrideFrom(o.settings);
  settings = std::make_unique<engine::SettingsStore>(engine::desktop::openSettingsFile(engine::desktop::settingsFileIn(dataDir)));
  // Two workers, started when first needed: pictures arrive a few at a time, and the frame
  // thread keeps a core of its own on a small phone.
  workers = std::make_unique<engine::desktop::WorkerPool>(2, engine::sdl::releaseDecoderThreadState);
  downloads = std::make_unique<engine::desktop::CurlDownloads>(engine::downloadLimitsFrom(deployment), workers.get());
  device = std::make_unique<engine::desktop::DesktopDevice>(reallyOpenLinks, deployment.flag("allowHttp", false),
                                           deployment.text("storeWebDetailsUrl", "https://store.example/details?id="),
                                           deployment.text("probeUrl", ""));
  ads = std::make_unique<engine::headless::TestAds>(
      engine::headless::TestAdsOptions::fromDeployment(deployment, /*autoClose=*/o.headless || o.autoplay));
  engine::Services s;
  s.ads = ads.get();
  s.settings = settings.get();
  s.downloads = downloads.get();
  s.device = device.get();
  s.audio = audio;
  s.deployment = &deployment;
  world = std::make_unique<engine::World>(game::behaviours(), *content, s);
  std::uint64_t seed = o.seed ? o.seed : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  world->random().seed(seed);
  world->setScreenSize(o.width, o.height);
  world->onSceneLoaded = [this](const std::string& name) {
    if (printTrail) {
      std::printf("%s\n", name.c_str());
      std::fflush(stdout);
    }
  };
}

Runtime::~Runtime() {
  // No close notification may reach the world while it goes.
  if (ads) ads->stop();
  world.reset();
  downloads.reset();
  workers.reset();  // waits for a decode under way; its result goes nowhere
}

void Runtime::start() {
  const std::string first = content->firstScene();
  if (!options.scene.empty() && options.scene != first) {
    // Not announced (no trail line, no bot replay): no frame of it runs.
    auto announce = std::exchange(world->onSceneLoaded, nullptr);
    world->loadSceneNow(first);
    world->onSceneLoaded = std::move(announce);
    world->loadSceneNow(options.scene);
    return;
  }
  world->loadSceneNow(first);
}

}  // namespace app
