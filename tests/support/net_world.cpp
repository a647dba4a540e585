#include "support/net_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/behaviours.h"
#include "platform/download_settings.h"
#include "platform/log.h"

namespace testsupport {

NetWorld::NetWorld(const std::string& contentDir) {
  engine::configureLog({false, ""});
  engine::startLogCapture();
  game::behaviours().resetClassValues();
  content = std::make_unique<engine::Content>(contentDir);
  std::string deploy = contentDir + "/settings.json";
  if (std::filesystem::exists(deploy)) deployment.loadFile(deploy);
  settings = std::make_unique<engine::SettingsStore>();
  downloads = std::make_unique<engine::Downloads>(engine::downloadLimitsFrom(deployment));
  engine::Services s;
  s.settings = settings.get();
  s.downloads = downloads.get();
  s.device = &device;
  s.audio = &audio;
  s.deployment = &deployment;
  world_ = std::make_unique<engine::World>(game::behaviours(), *content, s);
}

NetWorld::~NetWorld() {
  world_.reset();
  downloads.reset();
  engine::stopLogCapture();
}

void NetWorld::applyDownloadSettings() { downloads->setLimits(engine::downloadLimitsFrom(deployment)); }

void NetWorld::loadText(const std::string& json, const std::string& name) { world_->loadSceneText(name, json); }
void NetWorld::loadScene(const std::string& name) { world_->loadSceneNow(name); }

void NetWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    if (downloads->inFlight() > 0) downloads->poll(50);
    world_->step();
  }
}

bool NetWorld::stepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

bool NetWorld::settle(int maxFrames) {
  return stepUntil([this] { return downloads->inFlight() == 0; }, maxFrames);
}

engine::Object* NetWorld::tryObj(const std::string& path) {
  if (engine::Object* o = world_->findPath(path)) return o;
  return world_->find(path).get();
}

engine::Object& NetWorld::obj(const std::string& path) {
  engine::Object* o = tryObj(path);
  if (!o) {
    ADD_FAILURE() << "no object " << path;
    throw std::runtime_error("no object " + path);
  }
  return *o;
}

void NetWorld::queue(engine::InputEvent::Kind kind, engine::Vec2 p) {
  engine::Vec2 s = world_->worldToScreen({p.x, p.y, 0});
  if (kind != engine::InputEvent::Kind::PointerMove) world_->queueInput({engine::InputEvent::Kind::PointerMove, s.x, s.y});
  world_->queueInput({kind, s.x, s.y});
}

void NetWorld::press(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerDown, p);
  step();
}
void NetWorld::release(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerUp, p);
  step();
}
void NetWorld::tap(engine::Vec2 p) {
  press(p);
  release(p);
}

std::vector<std::string> NetWorld::log() const {
  auto all = engine::capturedLog();
  return std::vector<std::string>(all.begin() + std::min(logStart_, all.size()), all.end());
}
bool NetWorld::logged(const std::string& line) const { return countLogged(line) > 0; }
bool NetWorld::loggedPart(const std::string& part) const {
  auto l = log();
  return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}
std::size_t NetWorld::countLogged(const std::string& line) const {
  auto l = log();
  return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
}
void NetWorld::clearLog() { logStart_ = engine::capturedLog().size(); }

}  // namespace testsupport
