#pragma once
// A headless world with the test-ad provider in its services (the shared fixture has no ad
// provider), over the game's content plus empty stand-in scenes for switch targets.
//
//   ShellWorld w;                       // ads from the deployment's "testAds" settings
//   w.loadText(R"({"objects": [...]})");
//   w.step(60);                         // each frame: ads.advance(1/60), then world.step()
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/recording_audio.h"
#include "backend/headless/test_ads.h"
#include "platform/content.h"
#include "platform/deployment.h"
#include "platform/device.h"
#include "platform/settings_store.h"
#include "platform/world.h"
#include "support/headless_world.h"

namespace shelltest {

engine::headless::TestAdsOptions adsOptions(bool fill = true, double fillDelay = 0, bool autoClose = true,
                                            double closeAfter = 0);

class ShellWorld {
 public:
  /// `stubScenes` become empty scenes of the content ("Target", "Home", ... by default).
  explicit ShellWorld(engine::headless::TestAdsOptions ads = adsOptions(),
                      std::vector<std::string> stubScenes = {"Target", "Home", "Next1", "Ending"});
  ~ShellWorld();

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }

  void loadText(const std::string& json, const std::string& name = "Test");
  void loadScene(const std::string& name);
  /// One frame: the ads' time passes, then the world's frame runs.
  void step(int frames = 1);

  engine::Object& obj(const std::string& path);
  engine::Object* tryObj(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    T* t = obj(path).find<T>();
    if (!t) throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + path);
    return *t;
  }

  // Gestures in world coordinates (one frame per event).
  void press(engine::Vec2 p);
  void release(engine::Vec2 p);
  void moveTo(engine::Vec2 p);
  void tap(engine::Vec2 p);
  void back();

  std::vector<std::string> log() const;
  bool logged(const std::string& line) const;
  std::size_t countLogged(const std::string& line) const;
  void clearLog();

  /// The names of the scenes loaded so far, in order (switches included).
  std::vector<std::string> scenesLoaded;

  engine::RecordingDevice device;
  engine::headless::RecordingAudio audio;
  engine::SettingsStore settings;
  engine::Deployment deployment;
  std::unique_ptr<testsupport::TempDir> contentDir;
  std::unique_ptr<engine::Content> content;
  std::unique_ptr<engine::headless::TestAds> ads;

 private:
  void queue(engine::InputEvent::Kind kind, engine::Vec2 p);
  std::unique_ptr<engine::World> world_;
  std::size_t logStart_ = 0;
};

/// A scene with a "Main Camera" (its components: a camera, then `cameraMore`), the service
/// object "LoadAdsApp" (its probe not probing: `connected` fixed) and a MyAdsManager; the
/// objects given in `more` (JSON object entries joined by ",") follow.
std::string serviceScene(bool connected, const std::string& more = "", const std::string& cameraMore = "");

/// The quit dialog prefab, inactive, in front of the scene.
inline const char* kQuitDialog = R"({"prefab": "prefabs/quit-dialog.json", "name": "DialogQuit", "position": [0, 0, -8], "active": false})";

}  // namespace shelltest
