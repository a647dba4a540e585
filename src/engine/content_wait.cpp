#include "engine/content_wait.h"

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

bool ContentWait::ready(const std::string& scene) {
  if (arrived(scene)) {
    if (waiting_) end();
    return true;
  }
  if (waiting_) return false;
  waiting_ = true;
  world_.holdGameStop(kStopHolder);
  logEngineNote("scene \"" + scene + "\" waits for its content to arrive");
  try {
    picture_ = world_.spawnPrefab(kPrefab).ref("content wait picture");
  } catch (const std::exception& e) {
    logEngine(std::string("the picture of a scene waiting for its content cannot be shown (") + e.what() + ")");
  }
  return false;
}

void ContentWait::end() {
  waiting_ = false;
  if (Object* p = picture_.get()) p->remove();
  picture_.reset();
  world_.releaseGameStop(kStopHolder);
}

}  // namespace engine
