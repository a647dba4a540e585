#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "game/behaviours.h"
#include "platform/log.h"
#include "platform/replay.h"

namespace testsupport {

HeadlessWorld::HeadlessWorld(const std::string& contentDir, const std::string& settingsFile)
    : registry_(&game::behaviours()) {
  init(contentDir, settingsFile);
}

HeadlessWorld::HeadlessWorld(const engine::Registry& registry, const std::string& contentDir) : registry_(&registry) {
  init(contentDir, "");
}

void HeadlessWorld::init(const std::string& contentDir, const std::string& settingsFile) {
  engine::configureLog({false, ""});
  engine::startLogCapture();
  game::behaviours().resetClassValues();
  registry_->resetClassValues();
  content = std::make_unique<engine::Content>(contentDir);
  std::string deploy = settingsFile.empty() ? contentDir + "/settings.json" : settingsFile;
  if (std::filesystem::exists(deploy)) deployment.loadFile(deploy);
  settings = std::make_unique<engine::SettingsStore>();
  engine::headless::TestAdsOptions adOptions = engine::headless::TestAdsOptions::fromDeployment(deployment, true);
  ads = std::make_unique<engine::headless::TestAds>(adOptions);
  rebuild();
}

HeadlessWorld::~HeadlessWorld() {
  // No close notification may reach the world while it goes.
  if (ads) ads->stop();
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
  ads->stop();
  world_.reset();
  ads = std::make_unique<engine::headless::TestAds>(engine::headless::TestAdsOptions::fromDeployment(deployment, true));
  settings = std::make_unique<engine::SettingsStore>(path);
  rebuild();
}

void HeadlessWorld::loadText(const std::string& json, const std::string& name) { world_->loadSceneText(name, json); }
void HeadlessWorld::loadScene(const std::string& name) { world_->loadSceneNow(name); }

void HeadlessWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    ads->advance(world_->frameSeconds());
    world_->step();
  }
}

engine::Object* HeadlessWorld::tryObj(const std::string& path) {
  if (engine::Object* o = world_->findPath(path)) return o;
  return world_->find(path).get();
}

engine::Object& HeadlessWorld::obj(const std::string& path) {
  engine::Object* o = tryObj(path);
  if (!o) {
    ADD_FAILURE() << "no object " << path;
    throw std::runtime_error("no object " + path);
  }
  return *o;
}

void HeadlessWorld::queue(engine::InputEvent::Kind kind, engine::Vec2 p) {
  engine::Vec2 s = world_->worldToScreen({p.x, p.y, 0});
  if (kind != engine::InputEvent::Kind::PointerMove) world_->queueInput({engine::InputEvent::Kind::PointerMove, s.x, s.y});
  world_->queueInput({kind, s.x, s.y});
}

void HeadlessWorld::press(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerDown, p);
  step();
}
void HeadlessWorld::move(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerMove, p);
  step();
}
void HeadlessWorld::release(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerUp, p);
  step();
}
void HeadlessWorld::tap(engine::Vec2 p) {
  press(p);
  release(p);
}
void HeadlessWorld::drag(engine::Vec2 from, engine::Vec2 to, int frames) {
  press(from);
  for (int k = 1; k <= frames; ++k) {
    float t = float(k) / float(frames);
    move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  release(to);
}
void HeadlessWorld::back() {
  world_->queueInput({engine::InputEvent::Kind::BackKey, 0, 0});
  step();
}

void HeadlessWorld::replay(const std::string& text) {
  std::vector<engine::ReplayCommand> cmds;
  std::string err;
  if (!engine::parseReplay(text, cmds, err)) {
    ADD_FAILURE() << "replay: " << err;
    return;
  }
  engine::ReplayPlayer player(*world_, cmds);
  while (player.beforeFrame()) step();
}

std::vector<std::string> HeadlessWorld::log() const {
  auto all = engine::capturedLog();
  return std::vector<std::string>(all.begin() + std::min(logStart_, all.size()), all.end());
}

bool HeadlessWorld::logged(const std::string& line) const { return countLogged(line) > 0; }

std::size_t HeadlessWorld::countLogged(const std::string& line) const {
  auto l = log();
  return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
}

void HeadlessWorld::clearLog() { logStart_ = engine::capturedLog().size(); }

TempDir::TempDir() {
  char tmpl[] = "/tmp/ld-test-XXXXXX";
  char* p = mkdtemp(tmpl);
  if (!p) throw std::runtime_error("mkdtemp failed");
  path_ = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
