/*
 * Implements the headless fixture, which owns its services and makes a new world over them
 * whenever one is replaced, and a temporary folder that lives as long as its object. The world
 * holds raw pointers to the services, so a replacement first destroys the world and ends with
 * rebuild(). The frame hook advances the test ads by the world's frame length.
 */
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "backend/desktop/settings_file.h"
#include "engine/log.h"
#include "engine/replay.h"
#include "game/behaviours.h"

namespace testsupport {

HeadlessWorld::HeadlessWorld(const std::string& contentDir, const std::string& settingsFile)
    : registry_(&game::behaviours()) {
  init(contentDir, settingsFile);
}

HeadlessWorld::HeadlessWorld(const engine::Registry& registry, const std::string& contentDir) : registry_(&registry) {
  init(contentDir, "");
}

void HeadlessWorld::init(const std::string& contentDir, const std::string& settingsFile) {
  engine::configureLog({.toStderr = false});
  engine::startLogCapture();
  content = std::make_unique<engine::Content>(contentDir);
  std::string deploy = settingsFile.empty() ? contentDir + "/settings.json" : settingsFile;
  // A content folder without a settings file is accepted; the deployment then stays as
  // constructed.
  if (std::filesystem::exists(deploy)) deployment.loadFile(deploy);
  settings = std::make_unique<engine::SettingsStore>();
  // Reads the deployment, so it has to follow the loading above.
  engine::test_ads::TestAdsOptions adOptions = engine::test_ads::TestAdsOptions::fromDeployment(deployment, true);
  ads = std::make_unique<engine::test_ads::TestAds>(adOptions);
  rebuild();
}

HeadlessWorld::~HeadlessWorld() {
  // No close notification may reach the world while it goes.
  if (ads) ads->stop();
  // world_ belongs to the base class, which is destroyed after this class's members. Without this
  // reset the world would outlive the services it points to.
  world_.reset();
  engine::stopLogCapture();
}

void HeadlessWorld::rebuild() {
  engine::Services s;
  s.settings = settings.get();
  s.device = &device;
  s.audio = &audio;
  s.deployment = &deployment;
  s.ads = ads.get();
  world_ = std::make_unique<engine::World>(*registry_, *content, s);
}

void HeadlessWorld::useSettingsFile(const std::string& path) {
  // A new run: fresh ads too (the old provider's notifications must not reach the new world).
  if (ads) ads->stop();
  world_.reset();
  ads = std::make_unique<engine::test_ads::TestAds>(engine::test_ads::TestAdsOptions::fromDeployment(deployment, true));
  settings = std::make_unique<engine::SettingsStore>(engine::desktop::openSettingsFile(path));
  rebuild();
}

void HeadlessWorld::dropAds() {
  ads->stop();
  world_.reset();
  ads.reset();
  // ads is null now, so the new world gets no provider; beforeFrame() checks for this too.
  rebuild();
}

void HeadlessWorld::beforeFrame() {
  if (ads) ads->advance(world_->frameSeconds());
}

void HeadlessWorld::replay(const std::string& text) {
  std::vector<engine::ReplayCommand> cmds;
  std::string err;
  // A text that does not parse fails the test before any frame runs.
  if (!engine::parseReplay(text, cmds, err)) {
    ADD_FAILURE() << "replay: " << err;
    return;
  }
  engine::ReplayPlayer player(*world_, cmds);
  while (player.beforeFrame()) step();
}

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/ld-test-XXXXXX";
  char* p = mkdtemp(tmpl);
  if (!p) throw std::runtime_error("mkdtemp failed");
  path_ = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor. Symbolic links
  // are removed without following them, so linked content survives.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
