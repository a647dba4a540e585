#pragma once
// A headless world with real downloads: like HeadlessWorld, plus an engine::Downloads whose
// bounds come from the deployment (content/settings.json with http allowed for the loopback
// servers, then `set` overrides) and whose pictures decode on worker threads, as in the game.
// While transfers are in flight each frame first waits up to 50 ms for network progress or a
// decode, so a loopback server's answers arrive within a few frames.
//
//   NetWorld w;
//   w.deployment.set("startLineUrl", server.url("/start"));   // before the scene loads
//   w.loadText(R"({"objects": [{"prefab": "prefabs/load-ads-app.json"}]})");
//   w.stepUntil([&] { return w.downloads->inFlight() == 0; });
#include <functional>
#include <memory>
#include <string>

#include "backend/desktop/worker_pool.h"
#include "backend/headless/recording_audio.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/downloads.h"
#include "engine/settings_store.h"
#include "engine/world.h"
#include "support/world_driver.h"

namespace testsupport {

class NetWorld : public WorldDriver {
 public:
  /// A world over `contentDir` with the game's behaviours; its class-wide values start fresh.
  explicit NetWorld(const std::string& contentDir = LD_CONTENT_DIR);
  ~NetWorld() override;

  /// Re-reads the download bounds from `deployment` (for transfers started afterwards).
  void applyDownloadSettings();

  /// Steps until `done()` holds, at most `maxFrames` frames; returns whether it held.
  bool stepUntil(const std::function<bool()>& done, int maxFrames = 600);
  /// Steps until no transfer is in flight (at most `maxFrames`).
  bool settle(int maxFrames = 600);

  engine::RecordingDevice device;
  engine::headless::RecordingAudio audio;
  engine::Deployment deployment;
  std::unique_ptr<engine::SettingsStore> settings;
  std::unique_ptr<engine::Content> content;
  std::unique_ptr<engine::desktop::WorkerPool> workers;
  std::unique_ptr<engine::Downloads> downloads;

 protected:
  /// Waits up to 50 ms for network progress or a decode while transfers run.
  void beforeFrame() override;
};

}  // namespace testsupport
