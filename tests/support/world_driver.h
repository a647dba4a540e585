#pragma once
// What every headless test world offers over its engine::World: scene loading, lookups,
// pointer gestures in world coordinates and the captured log. The fixtures differ in their
// services and in what happens before each frame (test ads advance, downloads are polled).
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/world.h"

namespace testsupport {

class WorldDriver {
 public:
  WorldDriver() = default;
  virtual ~WorldDriver() = default;
  WorldDriver(const WorldDriver&) = delete;
  WorldDriver& operator=(const WorldDriver&) = delete;

  engine::World& world() { return *world_; }
  engine::World* operator->() { return world_.get(); }

  /// Loads a scene from JSON text. Nothing is added: give a camera if pointers are used.
  void loadText(const std::string& json, const std::string& name = "Test");
  void loadScene(const std::string& name);
  /// Runs frames: beforeFrame(), then the world's frame.
  void step(int frames = 1);

  /// The object at a path (or the first active one of that name); fails the test if missing.
  engine::Object& obj(const std::string& path);
  engine::Object* tryObj(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    T* t = obj(path).find<T>();
    if (!t) throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + path);
    return *t;
  }

  // Pointer gestures in world coordinates; each event takes one frame, as in a replay.
  void press(engine::Vec2 p);
  void move(engine::Vec2 p);
  void release(engine::Vec2 p);
  void tap(engine::Vec2 p);
  void drag(engine::Vec2 from, engine::Vec2 to, int frames);
  void back();
  /// Passes the open grown-ups' gate as a grown-up would: taps on the keys of its code.
  /// Returns false (and taps nothing) when no gate is open.
  bool passGate();
  /// Queues a pointer event without stepping (a move to the point first, for presses).
  void queue(engine::InputEvent::Kind kind, engine::Vec2 worldPoint);

  /// The pictures the current frame draws, back to front, by content path (runtime images
  /// as ""), and the frame's whole list.
  std::vector<std::string> pictures();
  engine::DrawList drawn();

  // The log captured since the world was made or clearLog() was last called.
  std::vector<std::string> log() const;
  bool logged(const std::string& line) const;
  /// Whether some line contains `part`.
  bool loggedPart(const std::string& part) const;
  std::size_t countLogged(const std::string& line) const;
  void clearLog();

 protected:
  virtual void beforeFrame() {}

  /// Made by the fixture over its services. A fixture resets it in its own destructor, while
  /// the services the world's objects may still call are alive.
  std::unique_ptr<engine::World> world_;

 private:
  std::size_t logStart_ = 0;
};

}  // namespace testsupport
