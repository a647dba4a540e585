#pragma once
// Scene objects: a name, an own active flag, a transform in a hierarchy, and components.
// An object is active in the scene only while it and all its ancestors are active.
//
// Transforms are kept local (relative to the parent); position() and setPosition() work in
// world coordinates. Rotation is an angle about the depth axis, in degrees, counter-clockwise.
// World scale is the product of the local scales along the chain (rotation does not shear).
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/refs.h"

namespace engine {

class World;

class Object {
 public:
  /// A new object of `world`, under `parent` when given (at the end of its children); the
  /// world's scene lists hold only what the world puts there (createObject, adopt, copy).
  Object(World& world, std::string name, Object* parent = nullptr);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  World& world() const { return *world_; }
  std::uint64_t id() const { return id_; }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  /// A reference to this object.
  Ref<Object> ref(const char* label = "object") { return Ref<Object>(anchor_, label); }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  /// "Parent/Child" from the top of the scene.
  std::string path() const;

  // Activity. Activation and deactivation run their moments at once (see world.h).
  bool activeSelf() const { return activeSelf_; }
  bool activeInScene() const;
  void setActive(bool active);
  /// Removal is deferred to the end of the frame.
  void remove();
  bool removalPending() const { return removalPending_; }
  /// Building only (an object of a scene not adopted yet, no moment run): the own active flag
  /// as the file gives it, set without moments.
  void setActiveAtStart(bool active) { activeSelf_ = active; }
  /// Building only: this is a template's root; it and its children are never active in the
  /// scene, and copies are made of them.
  void markTemplate() { isTemplate_ = true; }

  // Hierarchy.
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Object* child(int i) const { return i >= 0 && i < childCount() ? children_[i] : nullptr; }
  /// Makes this a child of `parent` (nullptr: top of the scene). With keepWorld, the world
  /// position, rotation and scale stay as they are; otherwise the local values are kept.
  void setParent(Object* parent, bool keepWorld = true);
  bool isDescendantOf(const Object* other) const;
  Object* topmost();

  // Transform.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);
  Vec3 position() const;
  void setPosition(Vec3 p);
  /// Sets x and y, keeping the depth.
  void setPositionXY(float x, float y);
  void setDepth(float z);
  float rotation() const;
  void setRotation(float degrees);
  Vec3 worldScale() const;
  /// Moves by `delta` in the object's own axes (its world rotation applied), scaled by nothing.
  void translateOwn(Vec3 delta);

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The first component of type T on this object, as a labelled reference (empty if none).
  template <class T>
  Ref<T> get(const char* label = nullptr) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(c->anchor(), label ? label : T::kTypeName);
    return Ref<T>(label ? label : T::kTypeName);
  }
  template <class T>
  T* find() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// The first component of type T on this object or its descendants (depth first),
  /// active objects only (this object is searched whatever its state).
  template <class T>
  Ref<T> getInSelfOrChildren(const char* label = nullptr) const {
    if (T* t = findInSelfOrChildren<T>()) return Ref<T>(t->anchor(), label ? label : T::kTypeName);
    return Ref<T>(label ? label : T::kTypeName);
  }
  template <class T>
  T* findInSelfOrChildren() const {
    if (T* t = find<T>()) return t;
    for (Object* c : children_) {
      if (!c->activeSelf_) continue;
      if (T* t = c->findInSelfOrChildren<T>()) return t;
    }
    return nullptr;
  }
  /// Adds a component (created/activated at once if the object is active in the scene).
  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  void attach(std::unique_ptr<Component> component);
  Component* componentByType(const std::string& typeName) const;

 private:
  friend class World;
  void markTransformChanged();
  World* world_;
  std::uint64_t id_;
  std::shared_ptr<Anchor> anchor_;
  std::string name_;
  bool activeSelf_ = true;
  bool removalPending_ = false;
  bool survivor_ = false;
  bool isTemplate_ = false;
  bool live_ = false;  ///< its creation pass has run (components added later are created at once)
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Vec3 localScale_{1, 1, 1};
  float localRotation_ = 0;
};

}  // namespace engine
