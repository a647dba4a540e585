/*
 * Keeps each object's transform local and works out world values on demand by walking up the
 * parent chain, so nothing is cached and a moved parent carries its descendants along. World
 * setters run the same conversion backwards through the parent. Changes of activity, parent or
 * components are applied here and then reported to the world, with the earlier activity state
 * where it matters. Links between parents and children are plain pointers, while references from
 * elsewhere go through a shared anchor that the destructor clears.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Vec2 rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  float r = degrees * kDegToRad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Under a parent scaled to 0 on an axis no local value can give the wanted world one, so the
// result is 0 rather than infinity or NaN.
float safeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

}  // namespace

Object::Object(World& world, std::string name, Object* parent)
    : world_(&world), id_(world.nextId()), anchor_(std::make_shared<Anchor>()), name_(std::move(name)), parent_(parent) {
  anchor_->ptr = this;
  if (parent_) parent_->children_.push_back(this);
}

Object::~Object() { anchor_->ptr = nullptr; }

std::string Object::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

bool Object::activeInScene() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_ || o->isTemplate_) return false;
  return true;
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before the flag flips: under an inactive ancestor the scene state is false both before
  // and after.
  bool was = activeInScene();
  activeSelf_ = active;
  world_->objectActivityChanged(*this, was);
}

void Object::remove() { world_->requestRemoval(*this); }

void Object::setParent(Object* parent, bool keepWorld) {
  // A parent from this object's own subtree would close a loop, and the walks up the chain would
  // never end.
  if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
  // Taken before relinking, as these values are computed through the old parent.
  Vec3 wp = position();
  float wr = rotation();
  Vec3 ws = worldScale();
  bool was = activeInScene();
  world_->structureChanged();
  auto& roots = survivor_ ? world_->survivors_ : world_->roots_;
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (!isTemplate_) {
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else if (!isTemplate_) {
    roots.push_back(this);
  }
  if (keepWorld) {
    // World scale 2 under a parent of scale 4 becomes local 0.5; world rotation 90 under 30
    // becomes local 60.
    Vec3 ps = parent_ ? parent_->worldScale() : Vec3{1, 1, 1};
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    localRotation_ = wr - (parent_ ? parent_->rotation() : 0.0f);
    setPosition(wp);
  }
  if (was != activeInScene()) world_->objectActivityChanged(*this, was);
}

bool Object::isDescendantOf(const Object* other) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == other) return true;
  return false;
}

Object* Object::topmost() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void Object::setLocalPosition(Vec3 p) { localPosition_ = p; }
void Object::setLocalScale(Vec3 s) { localScale_ = s; }
void Object::setLocalRotation(float degrees) { localRotation_ = degrees; }

// Scales the local offset, rotates it, then adds the parent's position: local (3, 0) under a
// parent at (10, 0) with scale 2 and rotation 90 gives (6, 0), then (0, 6), then (10, 6).
Vec3 Object::position() const {
  if (!parent_) return localPosition_;
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->worldScale();
  Vec2 r = rotate({localPosition_.x * ps.x, localPosition_.y * ps.y}, parent_->rotation());
  return {pp.x + r.x, pp.y + r.y, pp.z + localPosition_.z * ps.z};
}

void Object::setPosition(Vec3 p) {
  if (!parent_) {
    localPosition_ = p;
    return;
  }
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->worldScale();
  // Undoes position() in reverse order: shift, rotate back, then divide by the scale.
  Vec2 r = rotate({p.x - pp.x, p.y - pp.y}, -parent_->rotation());
  localPosition_ = {safeDiv(r.x, ps.x), safeDiv(r.y, ps.y), safeDiv(p.z - pp.z, ps.z)};
}

void Object::setPositionXY(float x, float y) {
  Vec3 p = position();
  setPosition({x, y, p.z});
}

void Object::setDepth(float z) {
  Vec3 p = position();
  setPosition({p.x, p.y, z});
}

float Object::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

void Object::setRotation(float degrees) { localRotation_ = degrees - (parent_ ? parent_->rotation() : 0.0f); }

Vec3 Object::worldScale() const {
  if (!parent_) return localScale_;
  Vec3 ps = parent_->worldScale();
  return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

void Object::translateOwn(Vec3 delta) {
  Vec2 r = rotate({delta.x, delta.y}, rotation());
  Vec3 p = position();
  setPosition({p.x + r.x, p.y + r.y, p.z + delta.z});
}

void Object::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before the world is told, since the component finds its world through its object.
  c.object_ = this;
  components_.push_back(std::move(component));
  world_->componentAttached(*this, c);
}

Component* Object::componentByType(const std::string& typeName) const {
  for (auto& c : components_)
    if (typeName == c->typeName()) return c.get();
  return nullptr;
}

void Object::markTransformChanged() {}

// ---- Component ----

Component::Component() : anchor_(std::make_shared<Anchor>()) { anchor_->ptr = this; }
// The copy needs its own anchor; with a shared one, destroying either component would clear the
// other's references.
Component::Component(const Component&) : anchor_(std::make_shared<Anchor>()) { anchor_->ptr = this; }
Component::~Component() { anchor_->ptr = nullptr; }
World& Component::world() const { return object_->world(); }

}  // namespace engine
