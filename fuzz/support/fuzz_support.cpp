/*
 * Builds a new engine::World for each GameWorld, over content and deployment settings that are
 * loaded once per process and shared.
 */
#include "fuzz_support.h"

#include <filesystem>

#include "game/behaviours.h"

namespace fuzzsupport {

namespace {

struct SharedContent {
  engine::Content content{LD_FUZZ_CONTENT_DIR};
  engine::Deployment deployment;
  SharedContent() {
    const std::string file = std::string(LD_FUZZ_CONTENT_DIR) + "/settings.json";
    // Without this file the deployment keeps its default-constructed values.
    if (std::filesystem::exists(file)) deployment.loadFile(file);
  }
};

// Built on the first call, so a change to it would carry over into later inputs.
SharedContent& shared() {
  static SharedContent* s = new SharedContent();  // kept to the end: worlds may outlive statics
  return *s;
}

}  // namespace

GameWorld::GameWorld() {
  quietLog();
  engine::Services services;
  // Addresses, not copies: these objects must live as long as the world uses them.
  services.settings = &settings;
  services.device = &device;
  services.deployment = &shared().deployment;
  world = std::make_unique<engine::World>(game::behaviours(), shared().content, services);
}

}  // namespace fuzzsupport
