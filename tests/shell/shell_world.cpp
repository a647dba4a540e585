#include "shell/shell_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "game/behaviours.h"
#include "platform/log.h"

namespace shelltest {

namespace fs = std::filesystem;

engine::headless::TestAdsOptions adsOptions(bool fill, double fillDelay, bool autoClose, double closeAfter) {
  engine::headless::TestAdsOptions o;
  o.fill = fill;
  o.fillDelaySeconds = fillDelay;
  o.autoClose = autoClose;
  o.closeAfterSeconds = closeAfter;
  o.waitForDelivery = true;
  return o;
}

ShellWorld::ShellWorld(engine::headless::TestAdsOptions adsOpts, std::vector<std::string> stubScenes) {
  engine::configureLog({false, ""});
  engine::startLogCapture();
  game::behaviours().resetClassValues();

  // The game's content, with stand-in scenes added beside the real ones.
  contentDir = std::make_unique<testsupport::TempDir>();
  fs::path src(LD_CONTENT_DIR);
  for (auto& e : fs::directory_iterator(src))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), fs::path(contentDir->path()) / e.path().filename());
  fs::path scenes = fs::path(contentDir->path()) / "scenes";
  fs::create_directory(scenes);
  if (fs::exists(src / "scenes"))
    for (auto& e : fs::directory_iterator(src / "scenes")) fs::create_symlink(e.path(), scenes / e.path().filename());
  for (auto& s : stubScenes)
    if (!fs::exists(scenes / (s + ".json"))) std::ofstream(scenes / (s + ".json")) << R"({"objects": []})";

  content = std::make_unique<engine::Content>(contentDir->path());
  deployment.loadFile(std::string(LD_CONTENT_DIR) + "/settings.json");
  ads = std::make_unique<engine::headless::TestAds>(adsOpts);

  engine::Services s;
  s.settings = &settings;
  s.device = &device;
  s.audio = &audio;
  s.deployment = &deployment;
  s.ads = ads.get();
  // The world gets raw service pointers and a reference to the content, so all of them must
  // outlive it.
  world_ = std::make_unique<engine::World>(game::behaviours(), *content, s);
  world_->onSceneLoaded = [this](const std::string& name) { scenesLoaded.push_back(name); };
}

ShellWorld::~ShellWorld() {
  ads->stop();  // no closed notification may reach the world once it starts going away
  // The world goes before the provider, since its services still point to it.
  world_.reset();
  game::behaviours().resetClassValues();  // drop the ads of this run with their provider
  ads.reset();
  engine::stopLogCapture();
}

void ShellWorld::loadText(const std::string& json, const std::string& name) { world_->loadSceneText(name, json); }
void ShellWorld::loadScene(const std::string& name) { world_->loadSceneNow(name); }

void ShellWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Ad delays count in frame time, not wall time: at 1/60 s a frame, a fill delay of 0.5 s takes
    // about 30 frames.
    ads->advance(world_->frameSeconds());
    world_->step();
  }
}

// Looks the text up as a path first, then through the world's general find; obj() turns a null
// result into a test failure.
engine::Object* ShellWorld::tryObj(const std::string& path) {
  if (engine::Object* o = world_->findPath(path)) return o;
  return world_->find(path).get();
}

engine::Object& ShellWorld::obj(const std::string& path) {
  engine::Object* o = tryObj(path);
  if (!o) {
    ADD_FAILURE() << "no object " << path;
    // ADD_FAILURE only records the failure, so the throw is what keeps a null object from being
    // dereferenced.
    throw std::runtime_error("no object " + path);
  }
  return *o;
}

void ShellWorld::queue(engine::InputEvent::Kind kind, engine::Vec2 p) {
  engine::Vec2 s = world_->worldToScreen({p.x, p.y, 0});
  // A press or release is preceded by a move to the same point, so the pointer is already there
  // when the event is handled. A tap therefore queues four events over two frames.
  if (kind != engine::InputEvent::Kind::PointerMove)
    world_->queueInput({engine::InputEvent::Kind::PointerMove, s.x, s.y});
  world_->queueInput({kind, s.x, s.y});
}

void ShellWorld::press(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerDown, p);
  step();
}
void ShellWorld::release(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerUp, p);
  step();
}
void ShellWorld::moveTo(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerMove, p);
  step();
}
void ShellWorld::tap(engine::Vec2 p) {
  press(p);
  release(p);
}
void ShellWorld::back() {
  world_->queueInput({engine::InputEvent::Kind::BackKey, 0, 0});
  step();
}

std::vector<std::string> ShellWorld::log() const {
  auto all = engine::capturedLog();
  // The min keeps the start inside the log when the capture has become shorter than the mark: mark
  // 12 with 5 lines gives an empty result.
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(logStart_, all.size())), all.end());
}
bool ShellWorld::logged(const std::string& line) const { return countLogged(line) > 0; }
// Counts whole lines that are equal to the text; a line that merely contains it does not count.
std::size_t ShellWorld::countLogged(const std::string& line) const {
  auto l = log();
  return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
}
void ShellWorld::clearLog() { logStart_ = engine::capturedLog().size(); }

// The separating commas are added here and only for non-empty parts, so callers pass entries
// without a leading comma and the JSON stays valid when both are empty.
std::string serviceScene(bool connected, const std::string& more, const std::string& cameraMore) {
  std::string c = connected ? "true" : "false";
  return R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666})" +
         (cameraMore.empty() ? "" : ", " + cameraMore) + R"(]},
    {"name": "LoadAdsApp", "components": [
      {"type": "TestConnect", "Connected": )" + c + R"(, "Tested": true},
      {"type": "LoadRemotePolicy"}]},
    {"name": "Ads", "components": [{"type": "MyAdsManager"}]})" +
         (more.empty() ? "" : ",\n" + more) + "\n]}";
}

}  // namespace shelltest
