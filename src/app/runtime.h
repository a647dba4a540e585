#pragma once
// Everything a run of the game holds: content, deployment settings, stored settings, the log,
// downloads, the device, the sound device and the world. Built once from the options.
#include <memory>
#include <string>

#include "app/options.h"
#include "app/platform.h"
#include "engine/ad_screen.h"
#include "engine/audio_out.h"
#include "engine/content.h"
#include "engine/deployment.h"
#include "engine/downloads.h"
#include "engine/settings_store.h"
#include "engine/workers.h"
#include "engine/world.h"

namespace app {

struct Runtime {
  /// Sets up everything but the world's first scene. Throws std::runtime_error with a
  /// message for the player/maintainer when the content or settings cannot be read.
  /// The content is read from --content (findContentDir); the device services are the
  /// platform's.
  Runtime(const Options& options, engine::AudioOut* audio, const Platform& platform);
  ~Runtime();

  Options options;
  std::string contentDir;
  std::unique_ptr<engine::Content> content;
  engine::Deployment deployment;
  std::unique_ptr<engine::SettingsStore> settings;
  /// Work kept off the frame thread (decoding downloaded pictures). Outlives the downloads.
  std::unique_ptr<engine::Workers> workers;
  std::unique_ptr<engine::Downloads> downloads;
  std::unique_ptr<engine::Device> device;
  /// Whether the device was asked to end the app.
  bool quitRequested() const { return deviceQuit_ && deviceQuit_(); }
  /// The platform's ads (the world asks their provider); the frames advance them, hand them
  /// input while they cover the game and draw them over it.
  std::unique_ptr<engine::AdScreen> ads;
  std::unique_ptr<engine::World> world;

  /// Loads the starting scene: the game's first scene, or --scene. A run started at another
  /// scene first loads the first scene and leaves it before any frame, so the objects it
  /// keeps for the whole run (the service object, the first ads manager, the music) exist
  /// as they do in the chained game. Throws on a content error.
  void start();
  /// The scene trail printed as scenes load (autoplay).
  bool printTrail = false;

 private:
  std::function<bool()> deviceQuit_;
};

/// Where the content is: --content, else next to the installed game, else the source tree.
std::string findContentDir(const std::string& option);


}  // namespace app
