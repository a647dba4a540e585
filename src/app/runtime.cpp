#include "app/runtime.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "game/behaviours.h"

namespace app {
namespace fs = std::filesystem;

// A given option is returned unchecked. Otherwise the folder of the running program decides, read
// through Linux's /proc: for /opt/game/bin it tries /opt/game/bin/content,
// /opt/game/share/laundry-day/content and /opt/content, taking the first that holds project.json.
// The compiled-in path is the last resort.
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

Runtime::Runtime(const Options& o, engine::AudioOut* audio, const Platform& platform) : options(o) {
  contentDir = findContentDir(o.content);
  if (platform.startLog) platform.startLog(o);
  content = std::make_unique<engine::Content>(contentDir);
  std::string deployFile = contentDir + "/settings.json";
  if (fs::exists(deployFile)) deployment.loadFile(deployFile);
  if (!o.settings.empty()) deployment.overrideFrom(o.settings);
  PlatformServices services = platform.services(o, deployment, *content);
  settings = std::move(services.settings);
  workers = std::move(services.workers);
  downloads = std::move(services.downloads);
  device = std::move(services.device);
  deviceQuit_ = std::move(services.quitRequested);
  ads = std::move(services.ads);
  engine::Services s;
  s.ads = &ads->provider();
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
  // A scene whose content is still on its way (a page's later package) is one the page's
  // packages list: only a scene that should be here already can be missing.
  if (!options.scene.empty() && world->contentWait().arrived(options.scene)) {
    const std::vector<std::string> names = content->sceneNames();
    if (std::find(names.begin(), names.end(), options.scene) == names.end()) {
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
      throw std::runtime_error(content->sceneFile(options.scene) + ": no scene \"" + options.scene +
                               "\"; the scenes are: " + list);
    }
  }
  if (!options.scene.empty() && options.scene != first) {
    // Not announced (no trail line, no bot replay): no frame of it runs.
    auto announce = std::exchange(world->onSceneLoaded, nullptr);
    world->loadSceneNow(first);
    world->onSceneLoaded = std::move(announce);
    // A page may still be fetching the scene's content: then the switch waits for it.
    if (world->contentWait().arrived(options.scene))
      world->loadSceneNow(options.scene);
    else
      world->switchScene(options.scene);
    return;
  }
  world->loadSceneNow(first);
}

}  // namespace app
