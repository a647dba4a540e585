// Objects and their lifetimes: making them, the creation and activation passes, survivors,
// the active lists rebuilt when the hierarchy changes, lookups, removal at the end of a frame.
#include "engine/world.h"

#include <algorithm>
#include <set>

#include "engine/downloads.h"

namespace engine {

// The world owns the object from here on, but no moment runs yet: activateNew() does that once the
// components are in place.
Object& World::createObject(const std::string& name, Object* parent) {
  owned_.push_back(std::make_unique<Object>(*this, name, parent));
  Object& o = *owned_.back();
  if (!parent) roots_.push_back(&o);
  structureDirty_ = true;
  return o;
}

void World::activateNew(Object& root) {
  structureDirty_ = true;
  if (root.activeInScene()) runCreateActivate(root);
}

void World::componentAttached(Object& o, Component& c) {
  // Timers, downloads and sounds are later cancelled by this id, so it is given before any moment
  // can start one.
  c.id_ = nextId();
  structureDirty_ = true;
  // Components added to a live, active object (e.g. a sound source added in a first-frame
  // call) are created at once; objects still being built are created by activateNew().
  if (o.live_ && o.activeInScene()) {
    // Marked before the call, so an activation set off from within onCreated does not create the
    // component a second time.
    c.created_ = true;
    c.createdFrame_ = frameCount_;
    guarded(c, "created", [&] { c.onCreated(); });
    guarded(c, "activated", [&] { c.onActivated(); });
  }
}

// Runs the moments from the top down: an object's own components first, then its active children.
// onCreated runs once in a component's life, onActivated on each pass.
void World::runCreateActivate(Object& o) {
  structureDirty_ = true;
  o.live_ = true;
  const std::size_t count = o.components_.size();  // later additions are created on attach
  for (std::size_t i = 0; i < count && i < o.components_.size(); ++i) {
    if (!o.activeInScene()) return;  // a moment switched the object off: the rest waits
    Component& c = *o.components_[i];
    if (!c.created_) {
      c.created_ = true;
      c.createdFrame_ = frameCount_;
      guarded(c, "created", [&] { c.onCreated(); });
    }
    guarded(c, "activated", [&] { c.onActivated(); });
  }
  // A copy, since the children's moments may change the hierarchy.
  std::vector<Object*> kids = o.children_;
  for (Object* k : kids)
    if (k->activeInScene()) runCreateActivate(*k);
}

void World::runDeactivate(Object& o) {
  structureDirty_ = true;
  for (auto& c : o.components_)
    if (c->created_) guarded(*c, "deactivated", [&] { c->onDeactivated(); });
  // The children are judged by their own switch, not by activeInScene(): when this object has just
  // been switched off, that is already false for all of them and they would miss their call.
  std::vector<Object*> kids = o.children_;
  for (Object* k : kids)
    if (k->activeSelf_) runDeactivate(*k);
}

// `wasActive` is the state before the change. Switching a child under an inactive parent gives
// false both times, so no moment runs, though the lists are still marked for rebuilding.
void World::objectActivityChanged(Object& o, bool wasActive) {
  structureDirty_ = true;
  bool now = o.activeInScene();
  if (now == wasActive) return;
  if (now)
    runCreateActivate(o);
  else
    runDeactivate(o);
}

// Only queues the object; it stays valid until stepRemovals(). The flag keeps a second request
// from listing it twice.
void World::requestRemoval(Object& o) {
  if (o.removalPending_) return;
  o.removalPending_ = true;
  removals_.push_back(&o);
}

// unloadScene() takes down what is in `roots_`, so moving the object to `survivors_` is what lets
// it outlive a switch. A child is detached from its parent first, or it would go with that
// parent's tree.
void World::keepAcrossScenes(Object& object) {
  Object& top = object;
  if (top.survivor_) return;
  if (top.parent_) top.setParent(nullptr, true);
  roots_.erase(std::remove(roots_.begin(), roots_.end(), &top), roots_.end());
  top.survivor_ = true;
  survivors_.push_back(&top);
  structureDirty_ = true;
}

void World::rebuildLists() {
  activeList_.clear();
  activeGroups_.clear();
  componentList_.clear();
  behaviourList_.clear();
  colliderList_.clear();
  advancingList_.clear();
  // `group` is passed by value: an OnTop raises its object and everything below it, while siblings
  // keep the parent's group. An inactive object cuts off its whole subtree.
  auto walk = [&](auto& self, Object* o, std::uint64_t group) -> void {
    if (!o->activeSelf_) return;
    activeList_.push_back(o);
    for (auto& c : o->components_) {
      Component* k = c.get();
      componentList_.push_back(k);
      if (k->isBehaviour())
        behaviourList_.push_back(k);
      else if (auto* col = dynamic_cast<Collider*>(k))
        colliderList_.push_back(col);
      else if (dynamic_cast<Animator*>(k) || dynamic_cast<Particles*>(k) || dynamic_cast<SoundSource*>(k))
        advancingList_.push_back(k);
      else if (auto* top = dynamic_cast<OnTop*>(k))
        group = top->raisedAt();
    }
    // Added after the components, which may change the group, and before the children, so that
    // `activeGroups_[i]` belongs to `activeList_[i]`. Drawing and hit testing index the two
    // together.
    activeGroups_.push_back(group);
    for (Object* k : o->children_) self(self, k, group);
  };
  for (Object* r : roots_) walk(walk, r, 0);
  for (Object* r : survivors_) walk(walk, r, 0);
  structureDirty_ = false;
}

// Returns the world's own list, which the next rebuild clears and refills. Don't hold the
// reference across calls that may change the hierarchy.
const std::vector<Object*>& World::activeObjects() {
  if (structureDirty_) rebuildLists();
  return activeList_;
}

// Unlike activeObjects(), this includes inactive objects and returns a copy.
std::vector<Object*> World::allObjects() const {
  std::vector<Object*> out;
  auto walk = [&](auto& self, Object* o) -> void {
    out.push_back(o);
    for (Object* k : o->children_) self(self, k);
  };
  for (Object* r : roots_) walk(walk, r);
  for (Object* r : survivors_) walk(walk, r);
  return out;
}

Ref<Object> World::find(const std::string& name, const char* label) {
  for (Object* o : activeObjects())
    if (o->name_ == name) return Ref<Object>(o->anchor(), label ? label : "object found by name");
  return Ref<Object>(label ? label : "object found by name");
}

// Splits "A/B/C" into three names and goes down one level for each. Inactive objects count, and
// roots come before survivors. The first match on a level is final: if the first A has no B, a
// second A is not tried.
Object* World::findPath(const std::string& path) const {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  auto search = [&](const std::vector<Object*>& level) -> Object* {
    for (Object* o : level)
      if (o->name_ == parts[0]) return o;
    return nullptr;
  };
  Object* cur = search(roots_);
  if (!cur) cur = search(survivors_);
  for (std::size_t i = 1; cur && i < parts.size(); ++i) {
    Object* next = nullptr;
    for (Object* k : cur->children_)
      if (k->name_ == parts[i]) {
        next = k;
        break;
      }
    cur = next;
  }
  return cur;
}

// Ends what the tree has running but frees nothing; forget() does that. Scene templates are passed
// with `callMoments` false, so their components get no onDestroyed.
void World::destroyTree(Object& o, bool callMoments) {
  if (callMoments) {
    for (auto& c : o.components_)
      if (c->created_) guarded(*c, "destroyed", [&] { c->onDestroyed(); });
  }
  // A separate loop after the moments, so a timer that a component starts in its onDestroyed here
  // is dropped too.
  for (auto& c : o.components_) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.owner == c->id(); }),
                  timers_.end());
    if (services_.downloads) services_.downloads->cancelOwner(c->id());
    if (auto* s = dynamic_cast<SoundSource*>(c.get()); s && services_.audio) services_.audio->stop(s->id());
  }
  // Tweens hold a plain pointer to their object, so they must be gone before it is freed.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == o.id(); }),
                tweens_.end());
  std::vector<Object*> kids = o.children_;
  for (Object* k : kids) destroyTree(*k, callMoments);
}

// Removals requested by the moments run here land in the emptied queue and are handled by another
// round of the same call.
void World::stepRemovals() {
  while (!removals_.empty()) {
    std::vector<Object*> batch;
    batch.swap(removals_);
    std::set<Object*> doomed;
    for (Object* o : batch) collectTree(*o, doomed);
    endContactsOf(colliderIdsOf(doomed));
    for (Object* o : batch) {
      // If A and its child B were both queued, `doomed` holds both; B is skipped and destroyed
      // once, through A.
      if (o->parent_ && doomed.count(o->parent_)) continue;  // goes with its parent
      if (o->activeInScene()) runDeactivate(*o);
      destroyTree(*o, true);
      if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
      } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
        survivors_.erase(std::remove(survivors_.begin(), survivors_.end(), o), survivors_.end());
      }
    }
    // Freed only after the whole batch is through, so moments in it can still reach the other
    // doomed objects.
    forget(doomed);
  }
}

void World::collectTree(Object& root, std::set<Object*>& into) {
  into.insert(&root);
  for (Object* k : root.children_) collectTree(*k, into);
}

std::set<std::uint64_t> World::colliderIdsOf(const std::set<Object*>& objects) {
  std::set<std::uint64_t> ids;
  for (Object* o : objects)
    for (auto& c : o->components_)
      if (dynamic_cast<Collider*>(c.get())) ids.insert(c->id());
  return ids;
}

// Destroys the objects. The active lists may still point at them, hence the mark that has them
// rebuilt before their next use.
void World::forget(const std::set<Object*>& doomed) {
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](auto& u) { return doomed.count(u.get()) > 0; }),
               owned_.end());
  structureDirty_ = true;
}

}  // namespace engine
