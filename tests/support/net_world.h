#pragma once
// A headless world with real downloads: like HeadlessWorld, plus an engine::Downloads whose
// bounds come from the deployment (content/settings.json, then `set` overrides). While
// transfers are in flight each frame first waits up to 50 ms for network progress, so a
// loopback server's answers arrive within a few frames.
//
//   NetWorld w;
//   w.deployment.set("startLineUrl", server.url("/start"));   // before the scene loads
//   w.loadText(R"({"objects": [{"prefab": "prefabs/load-ads-app.json"}]})");
//   w.stepUntil([&] { return w.downloads->inFlight() == 0; });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/recording_audio.h"
#include "platform/deployment.h"
#include "platform/device.h"
#include "platform/downloads.h"
#include "platform/settings_store.h"
#include "platform/world.h"

namespace testsupport {

class NetWorld {
 public:
  /// A world over `contentDir` with the game's behaviours; class-wide values are reset.
  explicit NetWorld(const std::string& contentDir = LD_CONTENT_DIR);
  ~NetWorld();
  NetWorld(const NetWorld&) = delete;
  NetWorld& operator=(const NetWorld&) = delete;

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }

  /// Re-reads the download bounds from `deployment` (for transfers started afterwards).
  void applyDownloadSettings();

  void loadText(const std::string& json, const std::string& name = "Test");
  void loadScene(const std::string& name);
  /// Runs frames; before each, waits up to 50 ms for network progress when transfers run.
  void step(int frames = 1);
  /// Steps until `done()` holds, at most `maxFrames` frames; returns whether it held.
  bool stepUntil(const std::function<bool()>& done, int maxFrames = 600);
  /// Steps until no transfer is in flight (at most `maxFrames`).
  bool settle(int maxFrames = 600);

  engine::Object& obj(const std::string& path);
  engine::Object* tryObj(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    T* t = obj(path).find<T>();
    if (!t) throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + path);
    return *t;
  }

  void press(engine::Vec2 worldPoint);
  void release(engine::Vec2 worldPoint);
  void tap(engine::Vec2 worldPoint);

  std::vector<std::string> log() const;
  bool logged(const std::string& line) const;
  /// Whether some line contains `part`.
  bool loggedPart(const std::string& part) const;
  std::size_t countLogged(const std::string& line) const;
  void clearLog();

  engine::RecordingDevice device;
  engine::headless::RecordingAudio audio;
  engine::Deployment deployment;
  std::unique_ptr<engine::SettingsStore> settings;
  std::unique_ptr<engine::Content> content;
  std::unique_ptr<engine::Downloads> downloads;

 private:
  void queue(engine::InputEvent::Kind kind, engine::Vec2 p);
  std::unique_ptr<engine::World> world_;
  std::size_t logStart_ = 0;
};

}  // namespace testsupport
