/*
 * Builds a headless world over a temporary content folder that links to the real content and adds
 * empty stub scenes. The fixture owns the services and lends them to the world as pointers, so the
 * world has to go before they do. From then on the inherited step() drives everything: it calls
 * beforeFrame(), which moves the ads on by one frame's time, and then runs the world's frame.
 */
#include "support/shell_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/behaviours.h"
#include "engine/log.h"

namespace shelltest {

namespace fs = std::filesystem;

engine::test_ads::TestAdsOptions adsOptions(bool fill, double fillDelay, bool autoClose, double closeAfter) {
  engine::test_ads::TestAdsOptions o;
  o.fill = fill;
  o.fillDelaySeconds = fillDelay;
  o.autoClose = autoClose;
  o.closeAfterSeconds = closeAfter;
  o.waitForDelivery = true;
  return o;
}

ShellWorld::ShellWorld(engine::test_ads::TestAdsOptions adsOpts, std::vector<std::string> stubScenes) {
  engine::configureLog({.toStderr = false});
  engine::startLogCapture();

  // The game's content, with stand-in scenes added beside the real ones.
  contentDir = std::make_unique<testsupport::TempDir>();
  fs::path src(LD_CONTENT_DIR);
  // The scenes folder must be a real directory here, because stub files are written into it;
  // through a linked one they would land in the source content.
  for (auto& e : fs::directory_iterator(src))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), fs::path(contentDir->path()) / e.path().filename());
  fs::path scenes = fs::path(contentDir->path()) / "scenes";
  fs::create_directory(scenes);
  if (fs::exists(src / "scenes"))
    for (auto& e : fs::directory_iterator(src / "scenes")) fs::create_symlink(e.path(), scenes / e.path().filename());
  // An existing name is skipped, since it is a link and writing to it would overwrite the real
  // scene behind it.
  for (auto& s : stubScenes)
    if (!fs::exists(scenes / (s + ".json"))) std::ofstream(scenes / (s + ".json")) << R"({"objects": []})";

  content = std::make_unique<engine::Content>(contentDir->path());
  deployment.loadFile(std::string(LD_CONTENT_DIR) + "/settings.json");
  ads = std::make_unique<engine::test_ads::TestAds>(adsOpts);

  engine::Services s;
  s.settings = &settings;
  s.device = &device;
  s.audio = &audio;
  s.deployment = &deployment;
  s.ads = ads.get();
  world_ = std::make_unique<engine::World>(game::behaviours(), *content, s);
  world_->onSceneLoaded = [this](const std::string& name) { scenesLoaded.push_back(name); };
}

// world_ belongs to the base class, so left alone it would be destroyed after all of this class's
// members, the services it points to included.
ShellWorld::~ShellWorld() {
  ads->stop();  // no closed notification may reach the world once it starts going away
  world_.reset();  // the ads of this run (class-wide values of the world) go before their provider
  ads.reset();
  engine::stopLogCapture();
}

void ShellWorld::beforeFrame() { ads->advance(world_->frameSeconds()); }

// The separators are added only for non-empty extras, so callers pass entries without a leading
// comma and an empty string still gives valid JSON.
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
