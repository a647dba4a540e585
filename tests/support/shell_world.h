#pragma once
// A headless world over the game's content plus empty stand-in scenes for switch targets,
// with test ads of the options the test gives (the shared fixture takes them from the
// deployment) and a record of the scenes loaded.
//
//   ShellWorld w;                       // ads that fill at once and close by themselves
//   w.loadText(R"({"objects": [...]})");
//   w.step(60);                         // each frame: ads.advance(1/60), then world.step()
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/recording_audio.h"
#include "backend/test_ads/test_ads.h"
#include "engine/content.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/settings_store.h"
#include "engine/world.h"
#include "support/headless_world.h"

namespace shelltest {

engine::test_ads::TestAdsOptions adsOptions(bool fill = true, double fillDelay = 0, bool autoClose = true,
                                            double closeAfter = 0);

class ShellWorld : public testsupport::WorldDriver {
 public:
  /// `stubScenes` become empty scenes of the content ("Target", "Home", ... by default).
  explicit ShellWorld(engine::test_ads::TestAdsOptions ads = adsOptions(),
                      std::vector<std::string> stubScenes = {"Target", "Home", "Next1", "Ending"});
  ~ShellWorld() override;

  /// The names of the scenes loaded so far, in order (switches included).
  std::vector<std::string> scenesLoaded;

  engine::RecordingDevice device;
  engine::headless::RecordingAudio audio;
  engine::SettingsStore settings;
  engine::Deployment deployment;
  std::unique_ptr<testsupport::TempDir> contentDir;
  std::unique_ptr<engine::Content> content;
  std::unique_ptr<engine::test_ads::TestAds> ads;

 protected:
  /// The ads' time passes before each frame.
  void beforeFrame() override;
};

/// A scene with a "Main Camera" (its components: a camera, then `cameraMore`), the service
/// object "LoadAdsApp" (its probe not probing: `connected` fixed) and a MyAdsManager; the
/// objects given in `more` (JSON object entries joined by ",") follow.
std::string serviceScene(bool connected, const std::string& more = "", const std::string& cameraMore = "");

/// The quit dialog prefab, inactive, in front of the scene.
inline const char* kQuitDialog = R"({"prefab": "prefabs/quit-dialog.json", "name": "DialogQuit", "position": [0, 0, -8], "active": false})";

}  // namespace shelltest
