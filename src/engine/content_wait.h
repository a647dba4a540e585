#pragma once
// A scene switch that waits for its scene's content. The desktop has all of its content on
// disk and gives no ContentArrival: nothing ever waits. A page downloads its content in
// packages, in the order the day reaches the scenes, and may be asked for a scene whose
// package has not arrived yet: the switch then waits, with the game stopped (time scale 0,
// sound paused) under the content's prefab "prefabs/content-wait.json" (a picture, no
// words), and goes on in the first frame after the scene's content has arrived, the time scale
// and sound pause given back as they were. The scene that stands meanwhile keeps what it has.
#include <string>

#include "engine/refs.h"

namespace engine {

class World;
class Object;

/// Whether the content a scene plays (its file and every picture, sound and prefab it names)
/// is there to be read. Asked once a frame while a switch waits.
class ContentArrival {
 public:
  virtual ~ContentArrival() = default;
  virtual bool sceneArrived(const std::string& scene) const = 0;
};

class ContentWait {
 public:
  static constexpr const char* kPrefab = "prefabs/content-wait.json";
  /// The wait's name among the holders of the game stop (World::holdGameStop).
  static constexpr const char* kStopHolder = "content wait";

  explicit ContentWait(World& world) : world_(world) {}
  /// Null (the default): every scene's content is there.
  void setArrival(const ContentArrival* arrival) { arrival_ = arrival; }

  /// Whether the content of `scene` is here (always, without an arrival).
  bool arrived(const std::string& scene) const { return !arrival_ || arrival_->sceneArrived(scene); }
  /// True when a switch to `scene` may load it now. Otherwise the switch waits: the first
  /// such frame stops the game and shows the picture.
  bool ready(const std::string& scene);
  bool waiting() const { return waiting_; }
  /// The picture shown while waiting (empty when none).
  const Ref<Object>& picture() const { return picture_; }

 private:
  void end();

  World& world_;
  const ContentArrival* arrival_ = nullptr;
  bool waiting_ = false;
  Ref<Object> picture_{"content wait picture"};
};

}  // namespace engine
