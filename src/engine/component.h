#pragma once
// Components: parts of a scene object. Built-in components (drawing, animation, contact area,
// sound, particles, camera, texts, hit-tester, interface control) and behaviours (the game's
// code) share this base and its moments.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/refs.h"

namespace engine {

class Object;
class World;
class Collider;
struct ComponentType;

class Component {
 public:
  Component();
  virtual ~Component();
  Component& operator=(const Component&) = delete;

  /// The registered type name ("Sprite", "MoveThing").
  virtual const char* typeName() const = 0;
  /// The type's table of fields (registry.h): what files set, copies take and dumps show.
  /// Null for a component outside the registry (a behaviour added by code without it): such a
  /// component is left out of copies and dumped by its type name only.
  virtual const ComponentType* type() const { return nullptr; }
  virtual bool isBehaviour() const { return false; }

  Object& object() const { return *object_; }
  World& world() const;
  std::uint64_t id() const { return id_; }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

  // Moments, in their order of life (see world.h for when each is called).
  virtual void onCreated() {}
  virtual void onActivated() {}
  virtual void onFirstFrame() {}
  virtual void onFrame() {}
  virtual void onPressed() {}
  virtual void onDragged() {}
  virtual void onReleased() {}
  virtual void onClicked() {}
  virtual void onPointerEnter() {}
  virtual void onPointerLeave() {}
  virtual void onContactBegin(Collider& /*other*/) {}
  virtual void onContactEnd(Collider& /*other*/) {}
  virtual void onDeactivated() {}
  virtual void onDestroyed() {}

 protected:
  /// Copies are new components: a fresh identity, not yet attached, not yet created.
  Component(const Component&);

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  std::uint64_t id_ = 0;
  std::shared_ptr<Anchor> anchor_;
  bool created_ = false;
  bool started_ = false;
  std::uint64_t createdFrame_ = 0;
};

}  // namespace engine
