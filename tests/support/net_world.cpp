/*
 * Connects a headless world to real downloads and runs frames until a condition holds or a frame
 * limit is reached. The downloader uses the worker pool and the world uses the downloader, so they
 * are built in that order and destroyed in reverse.
 */
#include "support/net_world.h"

#include <filesystem>

#include "backend/desktop/curl_downloads.h"
#include "backend/sdl/image_decode.h"
#include "engine/download_settings.h"
#include "engine/log.h"
#include "game/behaviours.h"

namespace testsupport {

NetWorld::NetWorld(const std::string& contentDir) {
  engine::configureLog({.toStderr = false});
  engine::startLogCapture();
  content = std::make_unique<engine::Content>(contentDir);
  std::string deploy = contentDir + "/settings.json";
  if (std::filesystem::exists(deploy)) deployment.loadFile(deploy);
  // Must come before downloadLimitsFrom() below, which reads the deployment once.
  deployment.set("allowHttp", true);  // the tests' loopback servers speak plain http
  settings = std::make_unique<engine::SettingsStore>();
  workers = std::make_unique<engine::desktop::WorkerPool>(2, engine::sdl::releaseDecoderThreadState);
  downloads = std::make_unique<engine::desktop::CurlDownloads>(engine::downloadLimitsFrom(deployment), workers.get());
  engine::Services s;
  s.settings = settings.get();
  s.downloads = downloads.get();
  s.device = &device;
  s.audio = &audio;
  s.deployment = &deployment;
  world_ = std::make_unique<engine::World>(game::behaviours(), *content, s);
}

NetWorld::~NetWorld() {
  // world_ sits in the base class and would otherwise outlive the members it points to.
  world_.reset();
  downloads.reset();
  workers.reset();
  engine::stopLogCapture();
}

void NetWorld::applyDownloadSettings() { downloads->setLimits(engine::downloadLimitsFrom(deployment)); }

void NetWorld::beforeFrame() {
  // With nothing in flight the frame does not wait at all.
  if (downloads->inFlight() > 0) downloads->poll(50);
}

// With transfers running throughout, the default 600 frames can spend up to 600 x 50 ms = 30 s
// polling.
bool NetWorld::stepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    step();
  }
  // Checked once more so that a condition met by the last frame counts.
  return done();
}

// Returns true without running a frame if nothing is in flight yet, so the transfer must already
// have started.
bool NetWorld::settle(int maxFrames) {
  return stepUntil([this] { return downloads->inFlight() == 0; }, maxFrames);
}

}  // namespace testsupport
