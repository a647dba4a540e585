// Input: pointer events routed to the front-most contact area or control under the pointer,
// the back key, the screen and the main camera's view.
#include "engine/world.h"

#include <algorithm>

namespace engine {

// Both sides are kept at 1 or more, so a window reported as 0 by 0 is stored as 1 by 1 and the
// view maths never gets an empty screen.
void World::setScreenSize(int w, int h) {
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
}

// Takes the first active object, in hierarchy order, whose camera is marked main. With none, the
// result is an empty reference carrying `label`, so callers either test it or call require().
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

// Needs a main camera. The pointer is first clamped into the fitted view, so over a band beside
// the picture it counts as lying on the nearest edge.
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
// What decides which of two hits is in front: the smaller z, then the higher layer, then the
// higher order.
struct FrontKey {
  float z;
  int layer;
  int order;
};
}  // namespace

// Walks the active objects once, keeping the front-most control and the front-most contact area
// apart, and chooses between the two at the end.
Object* World::hitTest(Vec2 screen) {
  Ref<Camera> cam = mainCamera();
  if (!cam) return nullptr;
  if (!fitView(screenW_, screenH_, cam->aspect).contains(screen)) return nullptr;  // a band
  Vec3 w = cam->screenToWorld({screen.x, screen.y, 0}, screenW_, screenH_);
  Vec2 p{w.x, w.y};
  auto keyOf = [&](Object* o) {
    // An object without a sprite drawing competes as layer 0, order 0.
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
  // Asked only after a hit is certain, so an object the pointer misses cannot raise the group.
  // With a hit in group 0 and then one in group 5, both finds are dropped, and later hits in group
  // 0 are refused.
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
        // Replaced unless the earlier find is strictly in front: on equal keys the later object in
        // the hierarchy wins.
        if (!bestControl || inFront(k, controlKey) || (!inFront(controlKey, k))) {
          bestControl = o;
          controlKey = k;
        }
      }
      // An object with an enabled control is judged by that control alone; its contact areas are
      // not tried even when the point misses the control.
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
    // A control normally beats a contact area whatever their depths. Only when some active
    // HitTester blocks does depth count: an area at z -1 then wins over a control at z 0.
    if (blocking != HitTester::None && bestWorld && worldKey.z < controlKey.z) return bestWorld;
    return bestControl;
  }
  return bestWorld;
}

// The components are copied out first, because a handler may attach more while the loop runs.
// Those not yet created are passed over.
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
  // Taken out in one go, so events queued by a handler wait for the next step.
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
        // The reference is cleared before the handlers run. The click needs a new hit test after
        // onReleased, so an object that handler moved away or switched off is not clicked.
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
  // Sent once per step while held, even if the pointer stays still, but not in a step that had a
  // press or a release.
  if (pointer_.held_ && !pressedNow && !releasedNow) {
    if (Object* p = pointer_.pressed_.get()) deliverPointer(p, "dragged", &Component::onDragged);
  }
  if (pointer_.present_) {
    // Tested every step, not just on movement, so an object sliding under a resting pointer still
    // gets its enter and leave calls.
    Object* h = hitTest(pointer_.screen_);
    Object* old = pointer_.hovered_.get();
    if (h != old) {
      pointer_.hovered_ = h ? h->ref("hovered object") : Ref<Object>("hovered object");
      deliverPointer(old, "pointer left", &Component::onPointerLeave);
      deliverPointer(h, "pointer entered", &Component::onPointerEnter);
    }
  }
}

}  // namespace engine
