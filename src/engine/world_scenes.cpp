// The scene switch: a switch asked for during a frame applied at its end, the running scene
// unloaded, and built scenes taken in.
#include "engine/world.h"

#include <algorithm>
#include <set>

#include "engine/log.h"
#include "engine/scene_loader.h"

namespace engine {

void World::switchScene(const std::string& name) {
  pendingScene_ = name;
  switchPending_ = true;
}

void World::stepSwitch() {
  if (!switchPending_) return;
  if (!contentWait_.ready(pendingScene_)) return;  // asked again next frame
  switchPending_ = false;
  std::string name = pendingScene_;
  pendingScene_.clear();
  if (onBeforeSwitch) onBeforeSwitch(name);
  // Listed before the unload, so every picture it names is still alive (runtime images stay
  // in frameImages_ until the next full listing).
  drawList(heldList_);
  holdingList_ = true;
  switchedThisFrame_ = true;
  try {
    loadSceneNow(name);
  } catch (const std::exception& e) {
    logEngine("cannot switch to scene \"" + name + "\": " + e.what());
  }
}

void World::unloadScene() {
  std::vector<Object*> roots = roots_;
  std::set<Object*> doomed;
  for (Object* r : roots) collectTree(*r, doomed);
  for (Object* t : templates_) collectTree(*t, doomed);
  const std::set<std::uint64_t> colliderIds = colliderIdsOf(doomed);
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [&](const auto& p) { return colliderIds.count(p.first) || colliderIds.count(p.second); }),
                  contacts_.end());
  for (Object* r : roots)
    if (r->activeInScene()) runDeactivate(*r);
  for (Object* r : roots) destroyTree(*r, true);
  for (Object* t : templates_) destroyTree(*t, false);
  roots_.clear();
  templates_.clear();
  removals_.erase(std::remove_if(removals_.begin(), removals_.end(), [&](Object* o) { return doomed.count(o) > 0; }),
                  removals_.end());
  forget(doomed);
}

void World::adopt(BuiltScene&& built) {
  for (auto& o : built.objects) owned_.push_back(std::move(o));
  if (built.kind == BuiltScene::Kind::Scene) {
    // A gate open over the old scene goes with it (its link is dropped).
    linkGate_->close();
    unloadScene();
    roots_ = built.roots;
    templates_ = built.templates;
    sceneName_ = built.name;
  } else {
    roots_.insert(roots_.end(), built.roots.begin(), built.roots.end());
  }
  structureDirty_ = true;
  for (Object* r : built.roots)
    if (r->activeInScene()) runCreateActivate(*r);
}

void World::loadSceneNow(const std::string& name) {
  adopt(buildSceneFile(*this, name));
  if (onSceneLoaded) onSceneLoaded(name);
}

void World::loadSceneText(const std::string& name, const std::string& text) {
  adopt(buildSceneText(*this, name, text));
  if (onSceneLoaded) onSceneLoaded(name);
}

Object& World::spawnPrefab(const std::string& path) {
  BuiltScene built = buildPrefabFile(*this, path);
  Object& root = *built.roots.front();
  adopt(std::move(built));
  return root;
}

}  // namespace engine
