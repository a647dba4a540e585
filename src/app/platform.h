#pragma once
// What a platform gives a run of the game: its log, its stored settings, where work that must
// not stall a frame runs, its downloads, its device and its ads. The desktop's are in
// desktop_platform.h; a page's in web/web_platform.h.
#include <functional>
#include <memory>

#include "app/options.h"
#include "engine/ad_screen.h"
#include "engine/content.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/downloads.h"
#include "engine/settings_store.h"
#include "engine/workers.h"

namespace app {

/// The device services of one run, made once its deployment settings are read.
struct PlatformServices {
  std::unique_ptr<engine::SettingsStore> settings;
  /// Work kept off the frame thread (decoding downloaded pictures). Outlives the downloads.
  std::unique_ptr<engine::Workers> workers;
  std::unique_ptr<engine::Downloads> downloads;
  std::unique_ptr<engine::Device> device;
  /// Whether the device was asked to end the app.
  std::function<bool()> quitRequested;
  /// The ads: their provider, and what the frames run and draw of them.
  std::unique_ptr<engine::AdScreen> ads;
};

struct Platform {
  /// Sets up the log before anything is read (a content error is logged).
  std::function<void(const Options&)> startLog;
  /// The services of a run with these options and deployment settings; `content` (what the
  /// ads draw with) outlives them.
  std::function<PlatformServices(const Options&, const engine::Deployment&, const engine::Content&)> services;
};

}  // namespace app
