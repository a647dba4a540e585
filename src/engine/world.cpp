#include "engine/world.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <cmath>

#include "engine/deployment.h"
#include "engine/downloads.h"
#include "engine/log.h"
#include "engine/settings_store.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-6;  // timed calls due within this of now run now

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
  owned_.clear();
}

SettingsStore& World::settings() const { return services_.settings ? *services_.settings : fallbackSettings(); }
Device& World::device() const { return services_.device ? *services_.device : fallbackDevice(); }
const Deployment& World::deployment() const {
  return services_.deployment ? *services_.deployment : emptyDeployment();
}

// ---- Objects ----------------------------------------------------------------------------

Object& World::createObject(const std::string& name, Object* parent) {
  owned_.push_back(std::make_unique<Object>(*this, name));
  Object& o = *owned_.back();
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  structureDirty_ = true;
  return o;
}

void World::activateNew(Object& root) {
  structureDirty_ = true;
  if (root.activeInScene()) runCreateActivate(root);
}

void World::componentAttached(Object& o, Component& c) {
  c.id_ = nextId();
  structureDirty_ = true;
  // Components added to a live, active object (e.g. a sound source added in a first-frame
  // call) are created at once; objects still being built are created by activateNew().
  if (o.live_ && o.activeInScene()) {
    c.created_ = true;
    c.createdFrame_ = frameCount_;
    guarded(c, "created", [&] { c.onCreated(); });
    guarded(c, "activated", [&] { c.onActivated(); });
  }
}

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
  std::vector<Object*> kids = o.children_;
  for (Object* k : kids)
    if (k->activeInScene()) runCreateActivate(*k);
}

void World::runDeactivate(Object& o) {
  structureDirty_ = true;
  for (auto& c : o.components_)
    if (c->created_) guarded(*c, "deactivated", [&] { c->onDeactivated(); });
  std::vector<Object*> kids = o.children_;
  for (Object* k : kids)
    if (k->activeSelf_) runDeactivate(*k);
}

void World::objectActivityChanged(Object& o, bool wasActive) {
  structureDirty_ = true;
  bool now = o.activeInScene();
  if (now == wasActive) return;
  if (now)
    runCreateActivate(o);
  else
    runDeactivate(o);
}

void World::requestRemoval(Object& o) {
  if (o.removalPending_) return;
  o.removalPending_ = true;
  removals_.push_back(&o);
}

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
    activeGroups_.push_back(group);
    for (Object* k : o->children_) self(self, k, group);
  };
  for (Object* r : roots_) walk(walk, r, 0);
  for (Object* r : survivors_) walk(walk, r, 0);
  structureDirty_ = false;
}

const std::vector<Object*>& World::activeObjects() {
  if (structureDirty_) rebuildLists();
  return activeList_;
}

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

// ---- Copies -------------------------------------------------------------------------------

Object& World::copyTree(const Object& src, Object* parent, std::map<Anchor*, std::shared_ptr<Anchor>>& map,
                        std::vector<std::pair<Component*, const Component*>>& behaviours) {
  owned_.push_back(std::make_unique<Object>(*this, src.name_));
  Object& o = *owned_.back();
  map[src.anchor_.get()] = o.anchor_;
  o.activeSelf_ = src.activeSelf_;
  o.localPosition_ = src.localPosition_;
  o.localRotation_ = src.localRotation_;
  o.localScale_ = src.localScale_;
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  for (auto& c : src.components_) {
    std::unique_ptr<Component> k;
    if (c->isBehaviour()) {
      auto* b = static_cast<const Behaviour*>(c.get());
      if (!b->type_) continue;
      auto nb = b->type_->make();
      nb->type_ = b->type_;
      for (auto& f : b->type_->fields)
        if (f.editable) f.copy(*nb, *b);
      k = std::move(nb);
      behaviours.emplace_back(k.get(), c.get());
    } else {
      k = c->clone();
      if (!k) continue;
      behaviours.emplace_back(k.get(), c.get());
    }
    map[c->anchor().get()] = k->anchor();
    k->object_ = &o;
    k->id_ = nextId();
    o.components_.push_back(std::move(k));
  }
  for (Object* child : src.children_) copyTree(*child, &o, map, behaviours);
  return o;
}

Object& World::copy(const Object& source, Vec3 position, float rotation, Object* parent) {
  std::map<Anchor*, std::shared_ptr<Anchor>> map;
  std::vector<std::pair<Component*, const Component*>> comps;
  Object& root = copyTree(source, nullptr, map, comps);
  root.name_ = source.name_ + "(Clone)";
  Remap remap = [&map](const std::shared_ptr<Anchor>& a) {
    auto it = map.find(a.get());
    return it == map.end() ? a : it->second;
  };
  for (auto& [dst, src] : comps) {
    if (dst->isBehaviour()) {
      auto* b = static_cast<Behaviour*>(dst);
      for (auto& f : b->type_->fields)
        if (f.editable && f.remap) f.remap(*b, remap);
    } else {
      dst->remapReferences(remap);
    }
  }
  roots_.push_back(&root);
  root.setPosition(position);
  root.localRotation_ = rotation;
  if (parent) root.setParent(parent, true);
  structureDirty_ = true;
  if (root.activeInScene()) runCreateActivate(root);
  return root;
}

Object& World::copy(const Template& source, Vec3 position, float rotation, Object* parent) {
  return copy(source.ref.require(), position, rotation, parent);
}

// ---- Messages -----------------------------------------------------------------------------

void World::sendMessage(Object& receiver, const std::string& name) {
  std::vector<Component*> comps;
  for (auto& c : receiver.components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->isBehaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->type_) continue;
    const OperationSpec* op = b->type_->op(name);
    if (!op || op->arity != 0) continue;
    guarded(*b, name.c_str(), [&] { op->call(*b, OpArg{}); });
  }
}

void World::invoke(Object& receiver, const std::string& name, const OpArg& arg) {
  std::vector<Component*> comps;
  for (auto& c : receiver.components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->isBehaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->type_) continue;
    const OperationSpec* op = b->type_->op(name);
    if (!op) continue;
    guarded(*b, name.c_str(), [&] { op->call(*b, arg); });
  }
}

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

// ---- Time, sound --------------------------------------------------------------------------

void World::holdGameStop(const std::string& holder) {
  stopHolders_.insert(holder);
  applyGameStop();
}

void World::releaseGameStop(const std::string& holder) {
  stopHolders_.erase(holder);
  applyGameStop();
}

void World::applyGameStop() {
  timeScale_ = stopHolders_.empty() ? 1.0f : 0.0f;
  soundPaused_ = !stopHolders_.empty();
  if (services_.audio) services_.audio->setPaused(soundPaused_ || systemAudioPause_);
}

void World::playClipAt(const Clip& clip, Vec3 /*position*/, float volume) {
  if (clip.empty()) return;
  if (services_.audio) services_.audio->playOnce(clip.path, volume);
}

void World::setMasterVolume(float v) {
  masterVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (services_.audio) services_.audio->setMasterVolume(masterVolume_);
}

void World::setSystemAudioPause(bool paused) {
  systemAudioPause_ = paused;
  if (services_.audio) services_.audio->setPaused(soundPaused_ || systemAudioPause_);
}

// ---- Timed calls ---------------------------------------------------------------------------

void World::addTimer(Behaviour& b, double delay, double period, const char* name, std::function<void()> fn) {
  timers_.push_back({b.id(), &b, gameTime_ + std::max(0.0, delay), period, name, std::move(fn), ++timerSeq_});
}

void World::cancelTimers(const Behaviour& b) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.owner == b.id(); }),
                timers_.end());
}

std::vector<const World::Timer*> World::timersOf(const Behaviour& b) const {
  std::vector<const Timer*> out;
  for (auto& t : timers_)
    if (t.owner == b.id()) out.push_back(&t);
  return out;
}

void World::stepTimers() {
  std::uint64_t lastSeq = timerSeq_;
  std::vector<std::pair<double, std::uint64_t>>& due = dueScratch_;
  due.clear();
  for (auto& t : timers_)
    if (t.seq <= lastSeq && t.due <= gameTime_ + kTimeEpsilon) due.emplace_back(t.due, t.seq);
  std::sort(due.begin(), due.end());
  for (auto& [when, seq] : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [seq = seq](const Timer& t) { return t.seq == seq; });
    if (it == timers_.end()) continue;  // cancelled by an earlier call
    Behaviour* b = it->behaviour;
    const char* name = it->name;
    std::function<void()> fn = it->fn;
    if (it->period > 0) {
      it->due += it->period;
      if (it->due <= gameTime_ + kTimeEpsilon) it->due = gameTime_ + it->period;
    } else {
      timers_.erase(it);
    }
    guarded(*b, name, fn);
  }
}

void World::post(std::function<void()> fn) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(fn));
}

// ---- Input ---------------------------------------------------------------------------------

void World::setScreenSize(int w, int h) {
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
}

Ref<Camera> World::mainCamera(const char* label) const {
  auto& self = const_cast<World&>(*this);
  for (Object* o : self.activeObjects())
    if (Camera* c = o->find<Camera>(); c && c->main) return Ref<Camera>(c->anchor(), label);
  return Ref<Camera>(label);
}

ScreenRect World::view() const {
  Ref<Camera> cam = mainCamera();
  return fitView(screenW_, screenH_, cam ? cam->aspect : CameraView{}.aspect);
}

Vec3 World::pointerWorld(float depth) const {
  Camera& cam = mainCamera().require();
  const Vec2 s = fitView(screenW_, screenH_, cam.aspect).clamp(pointer_.screen());
  return cam.screenToWorld({s.x, s.y, depth}, screenW_, screenH_);
}

Vec2 World::worldToScreen(Vec3 p) const {
  Camera& cam = mainCamera().require();
  return cam.worldToScreen(p, screenW_, screenH_);
}

namespace {
struct FrontKey {
  float z;
  int layer;
  int order;
};
}  // namespace

Object* World::hitTest(Vec2 screen) {
  Ref<Camera> cam = mainCamera();
  if (!cam) return nullptr;
  if (!fitView(screenW_, screenH_, cam->aspect).contains(screen)) return nullptr;  // a band
  Vec3 w = cam->screenToWorld({screen.x, screen.y, 0}, screenW_, screenH_);
  Vec2 p{w.x, w.y};
  auto keyOf = [&](Object* o) {
    FrontKey k{o->position().z, 0, 0};
    if (SpriteDrawing* d = o->find<SpriteDrawing>()) {
      k.layer = content_.layerIndex(d->layer);
      k.order = d->order;
    }
    return k;
  };
  auto inFront = [](const FrontKey& a, const FrontKey& b) {
    if (a.z != b.z) return a.z < b.z;
    if (a.layer != b.layer) return a.layer > b.layer;
    return a.order > b.order;
  };
  Object* bestControl = nullptr;
  FrontKey controlKey{};
  Object* bestWorld = nullptr;
  FrontKey worldKey{};
  int blocking = HitTester::None;
  // Only the uppermost on-top group under the pointer takes part: a hit in a higher group
  // drops what was found below it.
  std::uint64_t bestGroup = 0;
  auto inGroup = [&](std::uint64_t g) {
    if (g < bestGroup) return false;
    if (g > bestGroup) {
      bestGroup = g;
      bestControl = bestWorld = nullptr;
    }
    return true;
  };
  const std::vector<Object*>& objects = activeObjects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Object* o = objects[i];
    if (HitTester* h = o->find<HitTester>()) blocking |= h->blocking;
    if (Control* c = o->find<Control>(); c && c->enabled) {
      if (c->containsPoint(p) && inGroup(activeGroups_[i])) {
        FrontKey k = keyOf(o);
        if (!bestControl || inFront(k, controlKey) || (!inFront(controlKey, k))) {
          bestControl = o;
          controlKey = k;
        }
      }
      continue;
    }
    for (auto& comp : o->components_) {
      auto* col = dynamic_cast<Collider*>(comp.get());
      if (!col || !col->enabled || !col->containsPoint(p)) continue;
      if (!inGroup(activeGroups_[i])) break;
      FrontKey k = keyOf(o);
      if (!bestWorld || inFront(k, worldKey) || !inFront(worldKey, k)) {
        bestWorld = o;
        worldKey = k;
      }
      break;
    }
  }
  if (bestControl) {
    if (blocking != HitTester::None && bestWorld && worldKey.z < controlKey.z) return bestWorld;
    return bestControl;
  }
  return bestWorld;
}

void World::deliverPointer(Object* target, const char* moment, void (Component::*fn)()) {
  if (!target || !target->activeInScene()) return;
  std::vector<Component*> comps;
  for (auto& c : target->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->created_) continue;
    guarded(*c, moment, [&] { (c->*fn)(); });
  }
}

void World::stepInput() {
  backKeyDown_ = false;
  bool pressedNow = false, releasedNow = false;
  std::vector<InputEvent> events;
  events.swap(input_);
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::PointerDown: {
        // A second press without a release (a lost touch-up) first releases the first one.
        if (pointer_.held_) {
          if (Object* held = pointer_.pressed_.get()) {
            pointer_.pressed_.reset();
            deliverPointer(held, "released", &Component::onReleased);
          }
        }
        pointer_.screen_ = {e.x, e.y};
        pointer_.present_ = true;
        pointer_.held_ = true;
        pressedNow = true;
        Object* t = hitTest(pointer_.screen_);
        pointer_.pressed_ = t ? t->ref("pressed object") : Ref<Object>("pressed object");
        deliverPointer(t, "pressed", &Component::onPressed);
        break;
      }
      case InputEvent::Kind::PointerMove:
        pointer_.screen_ = {e.x, e.y};
        pointer_.present_ = true;
        break;
      case InputEvent::Kind::PointerUp: {
        pointer_.screen_ = {e.x, e.y};
        pointer_.held_ = false;
        releasedNow = true;
        Object* pressed = pointer_.pressed_.get();
        pointer_.pressed_.reset();
        if (pressed) {
          deliverPointer(pressed, "released", &Component::onReleased);
          if (hitTest(pointer_.screen_) == pressed) deliverPointer(pressed, "clicked", &Component::onClicked);
        }
        break;
      }
      case InputEvent::Kind::BackKey:
        if (linkGate_->isOpen())
          linkGate_->close();
        else
          backKeyDown_ = true;
        break;
      case InputEvent::Kind::Quit: quitRequested_ = true; break;
    }
  }
  if (pointer_.held_ && !pressedNow && !releasedNow) {
    if (Object* p = pointer_.pressed_.get()) deliverPointer(p, "dragged", &Component::onDragged);
  }
  if (pointer_.present_) {
    Object* h = hitTest(pointer_.screen_);
    Object* old = pointer_.hovered_.get();
    if (h != old) {
      pointer_.hovered_ = h ? h->ref("hovered object") : Ref<Object>("hovered object");
      deliverPointer(old, "pointer left", &Component::onPointerLeave);
      deliverPointer(h, "pointer entered", &Component::onPointerEnter);
    }
  }
}

// ---- Frame ---------------------------------------------------------------------------------

void World::step() { step(frameSeconds_); }

void World::step(float seconds) {
  frameSeconds_ = seconds;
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
  {
    std::vector<std::function<void()>> posted;
    {
      std::lock_guard lock(postedMutex_);
      posted.swap(posted_);
    }
    for (auto& fn : posted) {
      try {
        fn();
      } catch (const std::exception& e) {
        logEngine(std::string("hand-off failed: ") + e.what());
      }
    }
  }
  stepContacts();
  stepAdvance();
  stepRemovals();
  stepSwitch();
}

void World::stepFirstFrames() {
  if (structureDirty_) rebuildLists();
  std::vector<Component*>& snapshot = firstFrameScratch_;
  snapshot.assign(componentList_.begin(), componentList_.end());
  for (Component* c : snapshot) {
    if (c->started_ || !c->created_ || c->createdFrame_ >= frameCount_) continue;
    if (!c->object().activeInScene()) continue;
    c->started_ = true;
    guarded(*c, "first frame", [c] { c->onFirstFrame(); });
  }
}

void World::stepFrames() {
  if (structureDirty_) rebuildLists();
  std::vector<Component*>& snapshot = frameScratch_;
  snapshot.assign(behaviourList_.begin(), behaviourList_.end());
  for (Component* c : snapshot) {
    if (!c->started_) continue;
    if (!c->object().activeInScene()) continue;
    guarded(*c, "each frame", [c] { c->onFrame(); });
  }
}

void World::stepContacts() {
  if (structureDirty_) rebuildLists();
  // Broad phase: each enabled area's bounding box once, swept along x; exact tests after.
  std::vector<ContactBox>& boxes = contactBoxes_;
  boxes.clear();
  for (Collider* c : colliderList_) {
    if (!c->enabled) continue;
    Vec2 ctr = c->worldCentre();
    Vec2 h = c->shape == Collider::Shape::Circle ? Vec2{c->worldRadius(), c->worldRadius()} : c->worldHalfSize();
    boxes.push_back({ctr.x - h.x, ctr.x + h.x, ctr.y - h.y, ctr.y + h.y, c});
  }
  std::sort(boxes.begin(), boxes.end(), [](const ContactBox& a, const ContactBox& b) { return a.minX < b.minX; });
  std::vector<std::pair<std::uint64_t, std::uint64_t>>& now = contactsNow_;
  now.clear();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].minX <= boxes[i].maxX; ++j) {
      const ContactBox& a = boxes[i];
      const ContactBox& b = boxes[j];
      if (b.minY > a.maxY || a.minY > b.maxY) continue;
      if (&a.c->object() == &b.c->object()) continue;
      if (!a.c->overlaps(*b.c)) continue;
      auto x = a.c->id(), y = b.c->id();
      now.emplace_back(std::min(x, y), std::max(x, y));
    }
  }
  std::sort(now.begin(), now.end());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ended, began;
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(), std::back_inserter(ended));
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(), std::back_inserter(began));
  contacts_.swap(now);  // the old pairs' storage serves the next frame
  if (ended.empty() && began.empty()) return;
  // Areas of ended pairs may have just been switched off; they are looked up among all.
  std::unordered_map<std::uint64_t, Collider*> byId;
  for (const ContactBox& b : boxes) byId[b.c->id()] = b.c;
  bool missing = false;
  for (auto& [a, b] : ended) missing = missing || !byId.count(a) || !byId.count(b);
  if (missing)
    for (Object* o : allObjects())
      for (auto& c : o->components_)
        if (auto* col = dynamic_cast<Collider*>(c.get())) byId[col->id()] = col;
  auto deliver = [&](Collider* self, Collider* other, bool begin) {
    Object& o = self->object();
    if (!o.activeInScene()) return;
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->created_) continue;
      if (begin)
        guarded(*c, "contact began", [&] { c->onContactBegin(*other); });
      else
        guarded(*c, "contact ended", [&] { c->onContactEnd(*other); });
    }
  };
  for (auto& [a, b] : ended) {
    Collider* ca = byId[a];
    Collider* cb = byId[b];
    if (!ca || !cb) continue;  // removed: its end was reported at removal
    deliver(ca, cb, false);
    deliver(cb, ca, false);
  }
  for (auto& [a, b] : began) {
    Collider* ca = byId[a];
    Collider* cb = byId[b];
    if (!ca || !cb) continue;
    deliver(ca, cb, true);
    deliver(cb, ca, true);
  }
}

void World::endContactsOf(const std::set<std::uint64_t>& ids) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ended;
  for (auto& p : contacts_)
    if (ids.count(p.first) || ids.count(p.second)) ended.push_back(p);
  if (ended.empty()) return;
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [&](const auto& p) { return ids.count(p.first) || ids.count(p.second); }),
                  contacts_.end());
  std::map<std::uint64_t, Collider*> byId;
  for (Object* o : allObjects())
    for (auto& c : o->components_)
      if (auto* col = dynamic_cast<Collider*>(c.get())) byId[col->id()] = col;
  for (auto& p : ended) {
    Collider* a = byId[p.first];
    Collider* b = byId[p.second];
    if (!a || !b) continue;
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
      Object& o = self->object();
      if (!o.activeInScene()) continue;
      std::vector<Component*> comps;
      for (auto& c : o.components_) comps.push_back(c.get());
      for (Component* c : comps)
        if (c->created_) guarded(*c, "contact ended", [c, peer = other] { c->onContactEnd(*peer); });
    }
  }
}

void World::tweenScale(Object& o, Vec3 to, float seconds) {
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == o.id(); }),
                tweens_.end());
  if (seconds <= 0) {
    o.setLocalScale(to);
    return;
  }
  tweens_.push_back({o.id(), &o, o.localScale(), to, gameTime_, seconds});
}

bool World::hasTween(const Object& o) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == o.id(); });
}

void World::stepAdvance() {
  float dt = deltaTime_;
  if (structureDirty_) rebuildLists();
  std::vector<Component*>& list = advanceScratch_;
  list.assign(advancingList_.begin(), advancingList_.end());
  for (Component* c : list) {
    if (auto* a = dynamic_cast<Animator*>(c))
      a->advance(dt);
    else if (auto* p = dynamic_cast<Particles*>(c))
      p->advance(dt);
    else if (auto* s = dynamic_cast<SoundSource*>(c))
      s->advance(dt);
  }
  for (auto it = tweens_.begin(); it != tweens_.end();) {
    double p = std::clamp((gameTime_ - it->start) / it->duration, 0.0, 1.0);
    float e = static_cast<float>(1 - (1 - p) * (1 - p));  // quadratic ease-out
    Object* o = it->target;
    o->setLocalScale(it->from + (it->to - it->from) * e);
    if (p >= 1)
      it = tweens_.erase(it);
    else
      ++it;
  }
}

void World::destroyTree(Object& o, bool callMoments) {
  if (callMoments) {
    for (auto& c : o.components_)
      if (c->created_) guarded(*c, "destroyed", [&] { c->onDestroyed(); });
  }
  for (auto& c : o.components_) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.owner == c->id(); }),
                  timers_.end());
    if (services_.downloads) services_.downloads->cancelOwner(c->id());
    if (auto* s = dynamic_cast<SoundSource*>(c.get()); s && services_.audio) services_.audio->stop(s->id());
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == o.id(); }),
                tweens_.end());
  std::vector<Object*> kids = o.children_;
  for (Object* k : kids) destroyTree(*k, callMoments);
}

void World::stepRemovals() {
  while (!removals_.empty()) {
    std::vector<Object*> batch;
    batch.swap(removals_);
    std::set<Object*> doomed;
    for (Object* o : batch) {
      auto collect = [&](auto& self, Object* x) -> void {
        doomed.insert(x);
        for (Object* k : x->children_) self(self, k);
      };
      collect(collect, o);
    }
    std::set<std::uint64_t> colliderIds;
    for (Object* o : doomed)
      for (auto& c : o->components_)
        if (dynamic_cast<Collider*>(c.get())) colliderIds.insert(c->id());
    endContactsOf(colliderIds);
    for (Object* o : batch) {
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
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](auto& u) { return doomed.count(u.get()) > 0; }),
                 owned_.end());
    structureDirty_ = true;
  }
}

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
  auto collect = [&](auto& self, Object* x) -> void {
    doomed.insert(x);
    for (Object* k : x->children_) self(self, k);
  };
  for (Object* r : roots) collect(collect, r);
  for (Object* t : templates_) collect(collect, t);
  std::set<std::uint64_t> colliderIds;
  for (Object* o : doomed)
    for (auto& c : o->components_)
      if (dynamic_cast<Collider*>(c.get())) colliderIds.insert(c->id());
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
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](auto& u) { return doomed.count(u.get()) > 0; }),
               owned_.end());
  structureDirty_ = true;
}

// ---- Drawing -------------------------------------------------------------------------------

namespace {
constexpr float kDegToRadW = 3.14159265358979323846f / 180.0f;

/// Makes `d` a fresh item of `kind` but keeps its texts' storage for reuse.
void resetItem(DrawItem& d, DrawItem::Kind kind) {
  std::string path = std::move(d.sprite.image.path);
  std::string text = std::move(d.text.text);
  d = DrawItem{};
  d.kind = kind;
  path.clear();
  text.clear();
  d.sprite.image.path = std::move(path);
  d.text.text = std::move(text);
}
}  // namespace

// Items are built into storage kept from frame to frame and then copied into `out`, whose
// items keep their storage too: a frame like the one before allocates nothing.
void World::drawList(DrawList& out) {
  if (std::exchange(holdingList_, false)) {
    std::swap(out, heldList_);
    return;
  }
  frameImageIds_.clear();
  if (Ref<Camera> cam = mainCamera()) {
    Vec3 p = cam->object().position();
    out.camera.centre = {p.x, p.y};
    out.camera.halfHeight = cam->halfHeight;
    out.camera.aspect = cam->aspect;
    out.camera.background = cam->background;
  }
  std::size_t count = 0;
  std::uint64_t group = 0;  // the on-top group of the object being listed
  drawKeys_.clear();
  auto next = [&](DrawItem::Kind kind, int layer, int order, float z, bool screen = false) -> DrawItem& {
    if (count == drawItems_.size()) drawItems_.emplace_back();
    drawKeys_.push_back({group, screen, layer, order, z, count});
    DrawItem& d = drawItems_[count++];
    resetItem(d, kind);
    return d;
  };
  auto addSprite = [&](const Sprite& s, Vec2 centre, Vec2 size, float rot, Color tint, int layer, int order, float z) {
    DrawItem& item = next(DrawItem::Kind::Sprite, layer, order, z);
    auto& sp = item.sprite;
    sp.image.path = s.path;
    if (s.runtime) {
      sp.image.runtimeImage = s.runtime->id;
      frameImages_[s.runtime->id] = s.runtime;
      frameImageIds_.push_back(s.runtime->id);
    }
    sp.image.imageWidth = s.imageWidth;
    sp.image.imageHeight = s.imageHeight;
    sp.region = s.region;
    sp.centre = centre;
    sp.size = size;
    sp.rotationDeg = rot;
    sp.tint = tint;
  };
  const std::vector<Object*>& objects = activeObjects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Object* o = objects[i];
    group = activeGroups_[i];
    Animator* anim = o->find<Animator>();
    Vec2 vOff{};
    float vRot = 0, vScale = 1, vAlpha = 1;
    bool hidden = false;
    if (anim) {
      vOff = anim->visualOffset();
      vRot = anim->visualRotation();
      vScale = anim->visualScale();
      vAlpha = anim->visualAlpha();
      hidden = anim->visualHidden();
    }
    Vec3 pos = o->position();
    float rot = o->rotation();
    Vec3 sc = o->worldScale();
    for (auto& c : o->components_) {
      if (auto* d = dynamic_cast<SpriteDrawing*>(c.get())) {
        if (!d->enabled || d->sprite.empty() || hidden) continue;
        Vec2 ws = d->sprite.worldSize();
        Vec2 size{ws.x * sc.x * vScale, ws.y * sc.y * vScale};
        // The pivot sits at the object's position; the quad's centre is offset from it.
        float px = (0.5f - d->sprite.pivot.x) * size.x, py = (0.5f - d->sprite.pivot.y) * size.y;
        float r = (rot + vRot) * kDegToRadW;
        Vec2 centre{pos.x + vOff.x + px * std::cos(r) - py * std::sin(r),
                    pos.y + vOff.y + px * std::sin(r) + py * std::cos(r)};
        Color tint = d->tint;
        tint.a *= vAlpha;
        addSprite(d->sprite, centre, size, rot + vRot, tint, content_.layerIndex(d->layer), d->order, pos.z);
      } else if (auto* t = dynamic_cast<TextLabel*>(c.get())) {
        if (!t->enabled || t->text.empty()) continue;
        DrawItem& item = next(DrawItem::Kind::Text, content_.layerIndex(t->layer), t->order, pos.z);
        item.text.text = t->text;
        item.text.position = {pos.x + vOff.x, pos.y + vOff.y};
        item.text.size = t->size * std::fabs(sc.y) * vScale;
        item.text.color = t->color;
        item.text.outline = t->outline;
        item.text.anchor = t->anchor;
      } else if (auto* p = dynamic_cast<Particles*>(c.get())) {
        for (auto& q : p->particles()) {
          if (p->config.sprites.empty()) break;
          const Sprite& s = p->config.sprites[std::size_t(q.sprite) % p->config.sprites.size()];
          float f = q.life > 0 ? q.age / q.life : 1;
          float k = p->config.sizeStart + (p->config.sizeEnd - p->config.sizeStart) * f;
          Vec2 ws = s.worldSize();
          Color tint;
          if (p->config.fade) tint.a = 1 - f;
          addSprite(s, q.pos, {ws.x * k, ws.y * k}, q.rotation, tint, content_.layerIndex(p->layer), p->order, pos.z);
        }
      } else if (auto* st = dynamic_cast<ScreenText*>(c.get())) {
        if (!st->enabled || st->text.empty()) continue;
        DrawItem& di = next(DrawItem::Kind::Text, 0, 0, 0, true);
        di.text.text = st->text;
        di.text.screenSpace = true;
        di.text.position = st->position;
        di.text.size = st->fontSize;
        di.text.color = st->color;
        di.text.outline = st->outline;
        di.text.anchor = st->anchor;
      }
    }
  }
  // On-top group (the scene's own first, then each on-top hierarchy, the last activated
  // uppermost); within a group the world's drawings, then its screen texts; then layer, order,
  // depth (far first) and hierarchy order. The last key is unique, so the unstable sort gives
  // the one order there is.
  std::sort(drawKeys_.begin(), drawKeys_.end(), [](const DrawKey& a, const DrawKey& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.screen != b.screen) return b.screen;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
  out.items.resize(count);
  for (std::size_t k = 0; k < count; ++k) out.items[k] = drawItems_[drawKeys_[k].seq];
  // Runtime images no longer drawn are let go.
  for (auto it = frameImages_.begin(); it != frameImages_.end();) {
    if (std::find(frameImageIds_.begin(), frameImageIds_.end(), it->first) == frameImageIds_.end())
      it = frameImages_.erase(it);
    else
      ++it;
  }
}

const RuntimeImage* World::runtimeImage(std::uint64_t id) const {
  auto it = frameImages_.find(id);
  return it == frameImages_.end() ? nullptr : it->second.get();
}

std::vector<std::string> World::drawLayersUsed() const { return content_.layers(); }

// ---- Behaviour helpers ---------------------------------------------------------------------

void Behaviour::after(float seconds, const char* name, std::function<void()> fn) {
  world().addTimer(*this, seconds, -1, name, std::move(fn));
}

void Behaviour::every(float first, float period, const char* name, std::function<void()> fn) {
  world().addTimer(*this, first, period > 0 ? period : 1e-3, name, std::move(fn));
}

void Behaviour::cancelTimedCalls() { world().cancelTimers(*this); }

namespace {
void startDownload(Behaviour& b, bool image, const std::string& url, const char* step,
                   std::function<void(const DownloadResult&)> done) {
  World& w = b.world();
  Downloads* d = w.services().downloads;
  Ref<Behaviour> self(b.anchor(), "behaviour");
  auto wrapped = [self, step, done = std::move(done)](const DownloadResult& r) {
    if (Behaviour* me = self.get()) me->world().guarded(*me, step, [&] { done(r); });
  };
  if (!d) {
    logEngine(std::string("no downloads in this run: ") + url);
    w.post([wrapped] {
      DownloadResult r;
      r.error = "downloads are off";
      wrapped(r);
    });
    return;
  }
  if (image)
    d->getImage(url, b.id(), wrapped);
  else
    d->getText(url, b.id(), wrapped);
}
}  // namespace

void Behaviour::downloadText(const std::string& url, const char* step, std::function<void(const DownloadResult&)> done) {
  startDownload(*this, false, url, step, std::move(done));
}

void Behaviour::downloadImage(const std::string& url, const char* step,
                              std::function<void(const DownloadResult&)> done) {
  startDownload(*this, true, url, step, std::move(done));
}

}  // namespace engine
