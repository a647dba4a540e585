// The world itself: its services, the frame (the order of its steps), the first-frame and
// each-frame calls, and the guard around every call of a behaviour. Each other concern of
// the world has a file of its own (world.h lists them).
#include "engine/world.h"

#include "engine/deployment.h"
#include "engine/downloads.h"
#include "engine/log.h"
#include "engine/settings_store.h"

namespace engine {
namespace {

// Built on first use and shared by every world that was given no store, so settings() can return a
// reference in either case.
SettingsStore& fallbackSettings() {
  static SettingsStore store;
  return store;
}
RecordingDevice& fallbackDevice() {
  static RecordingDevice device;
  return device;
}
const Deployment& emptyDeployment() {
  static Deployment d;
  return d;
}
}  // namespace

World::World(const Registry& registry, Content& content, Services services)
    : registry_(registry),
      content_(content),
      services_(services),
      linkGate_(std::make_unique<LinkGate>(*this, services.device ? *services.device : fallbackDevice())) {
  services_.device = linkGate_.get();  // nothing reaches the device's opener but the gate
}

World::~World() {
  for (Object* r : roots_) destroyTree(*r, false);
  for (Object* r : survivors_) destroyTree(*r, false);
  for (Object* t : templates_) destroyTree(*t, false);
  // Clearing here destroys the objects while the world's other members still exist; members
  // declared after owned_ would otherwise be gone first.
  owned_.clear();
}

SettingsStore& World::settings() const { return services_.settings ? *services_.settings : fallbackSettings(); }
Device& World::device() const { return services_.device ? *services_.device : fallbackDevice(); }
const Deployment& World::deployment() const {
  return services_.deployment ? *services_.deployment : emptyDeployment();
}

// Handlers are tried in order, so the one that can name the missing field stands first. The
// component is read again after a throw, so it must outlive `fn`.
void World::guarded(Component& component, const char* moment, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const MissingReference& e) {
    logEngine(std::string(component.typeName()) + " on \"" + component.object().path() + "\" (" + moment +
              "): missing reference \"" + e.field() + "\"");
  } catch (const std::exception& e) {
    logEngine(std::string(component.typeName()) + " on \"" + component.object().path() + "\" (" + moment +
              "): " + e.what());
  }
}

// ---- Frame ---------------------------------------------------------------------------------

void World::step() { step(frameSeconds_); }

void World::step(float seconds) {
  frameSeconds_ = seconds;
  // Counted before any step, because stepFirstFrames() compares it with createdFrame_: a component
  // created in frame 7 is passed over in 7 and started in 8.
  ++frameCount_;
  holdingList_ = false;  // held for the switching frame's own drawing only
  switchedThisFrame_ = false;
  deltaTime_ = seconds * timeScale_;
  gameTime_ += deltaTime_;
  stepInput();
  stepFirstFrames();
  stepFrames();
  stepTimers();
  if (services_.downloads) services_.downloads->poll(0);
  device().poll();
  stepHandOffs();
  stepContacts();
  stepAdvance();
  stepRemovals();
  stepSwitch();
}

void World::stepFirstFrames() {
  if (structureDirty_) rebuildLists();
  std::vector<Component*>& snapshot = firstFrameScratch_;
  // Iterates a copy, since a call may change the structure and have componentList_ rebuilt under
  // the loop.
  snapshot.assign(componentList_.begin(), componentList_.end());
  for (Component* c : snapshot) {
    if (c->started_ || !c->created_ || c->createdFrame_ >= frameCount_) continue;
    if (!c->object().activeInScene()) continue;
    // Set before the call, so a first frame that throws is not repeated in the next one.
    c->started_ = true;
    guarded(*c, "first frame", [c] { c->onFirstFrame(); });
  }
}

void World::stepFrames() {
  if (structureDirty_) rebuildLists();
  std::vector<Component*>& snapshot = frameScratch_;
  snapshot.assign(behaviourList_.begin(), behaviourList_.end());
  for (Component* c : snapshot) {
    // A component activated by an earlier call of this loop has had no first frame yet and waits
    // for it.
    if (!c->started_) continue;
    // Asked just before each call, as an earlier behaviour may have deactivated this object.
    if (!c->object().activeInScene()) continue;
    guarded(*c, "each frame", [c] { c->onFrame(); });
  }
}

}  // namespace engine
