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
#include "backend/test_ads/test_ads.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/settings_store.h"
#include "engine/world.h"
#include "support/world_driver.h"

namespace testsupport {

class HeadlessWorld : public WorldDriver {
 public:
  /// A world over `contentDir` (the game's content by default). Its class-wide values are its
  /// own and start fresh, so each test starts as a fresh run would.
  explicit HeadlessWorld(const std::string& contentDir = LD_CONTENT_DIR, const std::string& settingsFile = "");
  /// A world whose behaviours come from `registry` (tests with their own probe behaviours).
  explicit HeadlessWorld(const engine::Registry& registry, const std::string& contentDir = LD_CONTENT_DIR);
  ~HeadlessWorld() override;

  /// Runs a replay text (see engine/replay.h).
  void replay(const std::string& text);

  engine::RecordingDevice device;
  engine::headless::RecordingAudio audio;
  /// The desktop test ads, closing shown interstitials by themselves; advanced with each frame.
  std::unique_ptr<engine::test_ads::TestAds> ads;
  std::unique_ptr<engine::SettingsStore> settings;
  engine::Deployment deployment;
  std::unique_ptr<engine::Content> content;

  /// Replaces the settings store with a file-backed one (a "new run" on the same file: a new
  /// world, its class-wide values fresh).
  void useSettingsFile(const std::string& path);
  /// Makes the world again without an ad provider (a device whose ad network is missing).
  void dropAds();

 protected:
  void beforeFrame() override;

 private:
  void init(const std::string& contentDir, const std::string& settingsFile);
  void rebuild();
  const engine::Registry* registry_;
};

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
