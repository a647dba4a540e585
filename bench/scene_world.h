#pragma once
// The world the scene benchmarks run: the game's behaviours over the real content with the
// services of a headless run (memory settings, recording device and audio, the test-ad
// provider closing its own interstitials). No downloads: the network is not part of a frame.
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/recording_audio.h"
#include "backend/test_ads/test_ads.h"
#include "game/behaviours.h"
#include "engine/content.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/draw_list.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/world.h"

namespace bench {

/// A sound device that hears nothing and keeps nothing, so a frame's cost has no share of
/// a recording that grows with every sound.
class SilentAudio : public engine::AudioOut {
 public:
  void play(std::uint64_t, const std::string&, bool, float) override {}
  void pause(std::uint64_t) override {}
  void resume(std::uint64_t) override {}
  void stop(std::uint64_t) override {}
  bool isPlaying(std::uint64_t) const override { return false; }
  void playOnce(const std::string&, float) override {}
  void setMasterVolume(float) override {}
  void setPaused(bool) override {}
};

/// A run of the game brought to one scene: the first scene, then a switch to that scene.
/// Each load() starts a fresh run (new world, new services), so objects kept across scenes
/// by an earlier load do not pile up. Unless told otherwise (firstStart), the player has
/// accepted the terms before (a returning player), so the first scene shows its title.
class SceneWorld {
 public:
  explicit SceneWorld(const std::string& contentDir = LD_CONTENT_DIR) : content_(contentDir) {
    deployment_.loadFile(contentDir + "/settings.json");
  }
  ~SceneWorld() { reset(); }

  engine::World& world() { return *world_; }
  engine::Content& content() { return content_; }
  const engine::Deployment& deployment() const { return deployment_; }
  /// Later loads run as the game's very first start: the terms not accepted yet.
  void firstStart(bool yes) { firstStart_ = yes; }

  /// Starts a run in `scene` (class-wide values reset) and runs `warmUp` frames. False when
  /// the scene cannot be loaded.
  bool load(const std::string& scene, int warmUp) {
    reset();
    settings_ = std::make_unique<engine::SettingsStore>();
    if (!firstStart_) settings_->setInt("CheckTermsOfUse", 1);
    ads_ = std::make_unique<engine::test_ads::TestAds>(
        engine::test_ads::TestAdsOptions::fromDeployment(deployment_, /*autoClose=*/true));
    engine::Services s;
    s.settings = settings_.get();
    s.device = &device_;
    s.audio = &audio_;
    s.ads = ads_.get();
    s.deployment = &deployment_;
    world_ = std::make_unique<engine::World>(game::behaviours(), content_, s);
    world_->random().seed(1);
    try {
      // As in a real run, the first scene comes first: it makes the service objects that
      // later scenes find (probe, remote configuration, ads, music).
      const std::string first = content_.firstScene();
      if (scene != first && content_.exists("scenes/" + first + ".json")) {
        world_->loadSceneNow(first);
        frame();
        world_->switchScene(scene);
        frame();
      } else {
        world_->loadSceneNow(scene);
      }
    } catch (const std::exception&) {
      return false;
    }
    if (world_->sceneName() != scene) return false;
    scene_ = scene;
    for (int i = 0; i < warmUp; ++i) frame();
    return true;
  }
  /// One game frame as the headless run makes it: the ad provider advances, then the world.
  void frame() {
    if (advanceAds()) world_->step();
  }
  /// The first half of frame(): the ad provider advances; false while an interstitial
  /// covers the game (no world step then).
  bool advanceAds() {
    ads_->advance(1.0 / 60.0);
    return !ads_->view().interstitialVisible;
  }
  /// The scene asked for another one and the world went there.
  bool leftScene() const { return world_->sceneName() != scene_; }

 private:
  void reset() {
    if (ads_) ads_->stop();
    world_.reset();
    ads_.reset();
    settings_.reset();
  }
  engine::Content content_;
  engine::Deployment deployment_;
  std::unique_ptr<engine::SettingsStore> settings_;
  engine::RecordingDevice device_;
  SilentAudio audio_;
  std::unique_ptr<engine::test_ads::TestAds> ads_;
  std::unique_ptr<engine::World> world_;
  std::string scene_;
  bool firstStart_ = false;
};

/// Every scene of the content, sorted by name.
inline std::vector<std::string> allScenes(const engine::Content& content) { return content.sceneNames(); }

}  // namespace bench
