#pragma once
// The headless world fixture: a world over a content folder with recording services, a
// captured log, and pointer gestures in world coordinates.
//
//   HeadlessWorld w;
//   w.loadText(R"({"objects": [...]})");
//   w.drag({-3, 0}, {0, 0}, 10);
//   w.step(600);
//   EXPECT_TRUE(w.logged("Door onClick:   False"));
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/recording_audio.h"
#include "backend/headless/test_ads.h"
#include "platform/deployment.h"
#include "platform/device.h"
#include "platform/settings_store.h"
#include "platform/world.h"

namespace testsupport {

class HeadlessWorld {
 public:
  /// A world over `contentDir` (the game's content by default). Class-wide values of every
  /// behaviour are reset, so each test starts as a fresh process would.
  explicit HeadlessWorld(const std::string& contentDir = LD_CONTENT_DIR, const std::string& settingsFile = "");
  /// A world whose behaviours come from `registry` (tests with their own probe behaviours).
  explicit HeadlessWorld(const engine::Registry& registry, const std::string& contentDir = LD_CONTENT_DIR);
  ~HeadlessWorld();

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }

  /// Loads a scene from JSON text. The fixture adds nothing: give a camera if pointers are used.
  void loadText(const std::string& json, const std::string& name = "Test");
  void loadScene(const std::string& name);
  void step(int frames = 1);

  /// The object at a path (or the first active one of that name); fails the test if missing.
  engine::Object& obj(const std::string& path);
  engine::Object* tryObj(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    T* t = obj(path).find<T>();
    if (!t) throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + path);
    return *t;
  }

  // Pointer gestures in world coordinates; each command takes the frames a replay takes.
  void press(engine::Vec2 p);
  void move(engine::Vec2 p);
  void release(engine::Vec2 p);
  void tap(engine::Vec2 p);
  void drag(engine::Vec2 from, engine::Vec2 to, int frames);
  void back();
  /// Queues a pointer event without stepping.
  void queue(engine::InputEvent::Kind kind, engine::Vec2 worldPoint);
  /// Runs a replay text (see platform/replay.h).
  void replay(const std::string& text);

  // Reading back.
  std::vector<std::string> log() const;
  bool logged(const std::string& line) const;
  std::size_t countLogged(const std::string& line) const;
  void clearLog();

  engine::RecordingDevice device;
  engine::headless::RecordingAudio audio;
  /// The desktop test ads, closing shown interstitials by themselves; advanced with each frame.
  std::unique_ptr<engine::headless::TestAds> ads;
  std::unique_ptr<engine::SettingsStore> settings;
  engine::Deployment deployment;
  std::unique_ptr<engine::Content> content;

  /// Replaces the settings store with a file-backed one (a "new run" on the same file).
  void useSettingsFile(const std::string& path);

 private:
  void rebuild();
  void init(const std::string& contentDir, const std::string& settingsFile);
  const engine::Registry* registry_;
  std::unique_ptr<engine::World> world_;
  std::size_t logStart_ = 0;
};

/// A fresh temporary folder, removed with its contents at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testsupport
