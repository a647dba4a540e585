#pragma once
// The running game: the current scene, the objects that survive scene changes, game time,
// input, contacts, timed calls, messages, and the services behaviours reach.
//
// Moments, for each component, in their order of life:
//   created       once, when its object first becomes active in the scene (at scene load for
//                 active objects, at first activation for objects that load inactive, at copy
//                 time for active copies). A hierarchy that becomes active at once goes parents
//                 before children; on one object, components in their declared order.
//   activated     right after created, and each later time the object becomes active.
//   first frame   once, before its first each-frame call (a behaviour created during a frame
//                 gets it in the next frame).
//   each frame; pointer moments; contact begin/end.
//   deactivated   at once when its object stops being active in the scene, and before removal.
//   destroyed     when the object is removed (end of frame) or its scene is unloaded.
//
// Frame order (step()):
//   1 input events (pressed, dragged, released, clicked, enter, leave, back key)
//   2 first-frame calls   3 each-frame calls
//   4 timed calls that are due, download continuations, hand-offs from other threads
//   5 contact detection with begin/end   6 animation, particles, tweens, sound delays advance
//   7 removals   8 scene switch   (9 drawing: drawList())
// Game time advances by frame duration × time scale at the start of a frame. A stopped game
// (time scale 0) still runs frames, draws and takes pointer input; timed calls, tweens and
// time-based animation stand still.
//
// This header is everything a behaviour may ask of the world. Its sections are built in files
// of one concern each: world.cpp (services, the frame, the guard around every call),
// world_scenes.cpp (the scene switch, built scenes taken in), world_objects.cpp (objects
// and lifetimes), world_copies.cpp, world_messages.cpp, world_time.cpp (the game stop, sound,
// tweens and what advances with game time), world_input.cpp (input and pointer routing),
// world_timers.cpp (timed calls, hand-offs), world_contacts.cpp, world_drawing.cpp.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio_out.h"
#include "engine/behaviour.h"
#include "engine/class_values.h"
#include "engine/components.h"
#include "engine/content.h"
#include "engine/content_wait.h"
#include "engine/device.h"
#include "engine/draw_list.h"
#include "engine/input_events.h"
#include "engine/link_gate.h"
#include "engine/object.h"
#include "engine/pointer.h"
#include "engine/registry.h"
#include "engine/view_fit.h"

namespace engine {

struct BuiltScene;
class SettingsStore;
class Downloads;
class AdProvider;
class Deployment;

/// Where the world reaches the outside. Null members mean "none" (a warning when used).
struct Services {
  SettingsStore* settings = nullptr;
  Downloads* downloads = nullptr;
  Device* device = nullptr;
  AudioOut* audio = nullptr;
  AdProvider* ads = nullptr;
  const Deployment* deployment = nullptr;
};

class World {
 public:
  World(const Registry& registry, Content& content, Services services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Registry& registry() const { return registry_; }
  Content& content() const { return content_; }
  const Services& services() const { return services_; }
  SettingsStore& settings() const;
  /// The device as behaviours reach it: links go through the grown-ups' gate (link_gate.h).
  Device& device() const;
  LinkGate& linkGate() const { return *linkGate_; }
  AudioOut* audio() const { return services_.audio; }
  AdProvider* ads() const { return services_.ads; }
  const Deployment& deployment() const;
  Random& random() { return random_; }
  /// What every behaviour of a type shares (class_values.h): the world's, for the whole run.
  ClassValues& classValues() { return classValues_; }

  // ---- Scenes (world_scenes.cpp) ----
  /// Loads a scene at once (start-up, tests). Throws std::runtime_error "file:line: problem".
  void loadSceneNow(const std::string& name);
  /// Loads a scene from JSON text (tests). Throws like loadSceneNow.
  void loadSceneText(const std::string& name, const std::string& text);
  /// Asks for a switch after the current frame; the last request of a frame wins.
  void switchScene(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  const std::string& pendingScene() const { return pendingScene_; }
  /// A switch waits for its scene's content while `arrival` says it has not arrived
  /// (content_wait.h); null, the default, has everything.
  void setContentArrival(const ContentArrival* arrival) { contentWait_.setArrival(arrival); }
  const ContentWait& contentWait() const { return contentWait_; }
  /// Called after each scene load (the autoplay bot and the scene trail listen here).
  std::function<void(const std::string&)> onSceneLoaded;
  /// Called in step 8 just before the current scene is replaced (the scene still stands).
  std::function<void(const std::string& next)> onBeforeSwitch;
  /// Takes in a scene the scene loader built (scene_loader.h) and runs the creation moments
  /// of its active objects. A whole scene replaces the running one (the survivors stay; a
  /// grown-ups' gate open over the old scene is closed); a prefab built alone is added at the
  /// top of the running scene.
  void adopt(BuiltScene&& scene);

  // ---- Objects (world_objects.cpp; copies: world_copies.cpp) ----
  /// Creates an empty active object at the top of the scene (not yet created: call
  /// activateNew() after adding components, or let copy/load do it).
  Object& createObject(const std::string& name, Object* parent = nullptr);
  /// Runs created/activated for a freshly built hierarchy that is active.
  void activateNew(Object& root);
  /// A copy of `source`'s whole hierarchy with every component's field values; references
  /// inside the copied hierarchy point to the copy; the name gets "(Clone)". Placed at the
  /// top of the scene (or under `parent`, keeping the world position) at `position`/`rotation`.
  Object& copy(const Object& source, Vec3 position, float rotation, Object* parent = nullptr);
  Object& copy(const Template& source, Vec3 position, float rotation, Object* parent = nullptr);
  /// The object and its children survive scene changes from now on.
  void keepAcrossScenes(Object& object);
  /// The first active object of that name (scene objects in hierarchy order, then survivors).
  Ref<Object> find(const std::string& name, const char* label = nullptr);
  /// Builds the prefab file `path` ("prefabs/x.json") as a new top-level object of the running
  /// scene and runs its creation moments. Throws std::runtime_error "file:line: problem" when
  /// it does not load; nothing is added then.
  Object& spawnPrefab(const std::string& path);
  /// The object at "A/B/C" from the top of the scene, active or not.
  Object* findPath(const std::string& path) const;
  template <class T>
  Ref<T> findByType(const char* label = nullptr) {
    for (Object* o : activeObjects())
      if (T* t = o->find<T>()) return Ref<T>(t->anchor(), label ? label : T::kTypeName);
    return Ref<T>(label ? label : T::kTypeName);
  }
  template <class T>
  std::vector<T*> findAllByType() {
    std::vector<T*> out;
    for (Object* o : activeObjects())
      for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Active objects in hierarchy order (scene, then survivors).
  const std::vector<Object*>& activeObjects();
  /// Every object of the scene and the survivors, active or not, in hierarchy order.
  std::vector<Object*> allObjects() const;
  const std::vector<Object*>& sceneRoots() const { return roots_; }
  const std::vector<Object*>& survivorRoots() const { return survivors_; }
  /// The scene's templates (the objects copies are made of; never active).
  const std::vector<Object*>& templateRoots() const { return templates_; }

  // ---- Messages (world_messages.cpp) ----
  /// Calls the no-argument operation `name` at once on every behaviour of `receiver` that
  /// has it; with no receiver nothing happens.
  void sendMessage(Object& receiver, const std::string& name);
  /// Calls operation `name` with an argument (interface controls).
  void invoke(Object& receiver, const std::string& name, const OpArg& arg);

  // ---- Time and the game stop (world_time.cpp) ----
  /// The fixed frame duration of headless runs (1/60 s) or the last real frame's.
  float frameSeconds() const { return frameSeconds_; }
  /// Game time of this frame: frame duration × time scale.
  float deltaTime() const { return deltaTime_; }
  double gameTime() const { return gameTime_; }
  std::uint64_t frameCount() const { return frameCount_; }
  float timeScale() const { return timeScale_; }
  /// The game stop: time scale 0 and the global sound pause on, for as long as any holder
  /// holds it (a start dialog, the quit dialog, the grown-ups' gate, ...). A holder is a
  /// name: holding again under the same name changes nothing, and releasing gives back only
  /// that holder's hold, so closing one dialog never resumes a game another still holds.
  /// With no holder left the game runs (time scale 1, sound pause off). Holds outlive
  /// scenes; a holder that goes with its scene releases its hold itself.
  void holdGameStop(const std::string& holder);
  void releaseGameStop(const std::string& holder);
  bool gameStopped() const { return !stopHolders_.empty(); }
  bool gameStopHeldBy(const std::string& holder) const { return stopHolders_.count(holder) > 0; }
  /// The holders of the stop, in name order (dumps, diagnostics).
  const std::set<std::string>& gameStopHolders() const { return stopHolders_; }

  // ---- Sound (world_time.cpp) ----
  void playClipAt(const Clip& clip, Vec3 position, float volume = 1);
  void setMasterVolume(float v);
  float masterVolume() const { return masterVolume_; }
  /// The global sound pause of the game stop.
  bool soundPaused() const { return soundPaused_; }
  /// Extra pause while the window is minimised or an interstitial covers the game.
  void setSystemAudioPause(bool paused);

  // ---- Input (world_input.cpp) ----
  void queueInput(const InputEvent& e) { input_.push_back(e); }
  void setScreenSize(int w, int h);
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  /// Where the main camera's view lies on the screen (view_fit.h: one scale, centred, bands
  /// beside it), in screen pixels; the default 5:3 view without a camera. Screen texts are
  /// placed and sized in it.
  ScreenRect view() const;
  /// The back key went down in this frame (not when it closed the grown-ups' gate).
  bool backKeyDown() const { return backKeyDown_; }
  /// Pointer position in window pixels (origin upper left).
  Vec2 pointerScreen() const { return pointer_.screen(); }
  bool pointerHeld() const { return pointer_.held(); }
  /// The pointer in world coordinates through the main camera, with `depth` as the screen
  /// depth (the world z is the camera's z plus depth). A pointer in a band counts as at the
  /// nearest edge of the view, so a piece dragged there stays in sight.
  Vec3 pointerWorld(float depth = -10) const;
  Ref<Camera> mainCamera(const char* label = "main camera") const;
  /// World point to window pixels through the main camera (replays, bots).
  Vec2 worldToScreen(Vec3 p) const;

  // ---- Tweens (world_time.cpp) ----
  /// Animates the object's local scale from its current value to `to` over `seconds` of game
  /// time with quadratic ease-out. A new scale tween on the same object replaces the old one.
  void tweenScale(Object& o, Vec3 to, float seconds);
  bool hasTween(const Object& o) const;

  // ---- Frame (world.cpp; the drawing list: world_drawing.cpp) ----
  /// Runs one frame with the fixed frame duration (headless) or `seconds` (window).
  void step();
  void step(float seconds);
  /// Step 9: what the frame shows. In the frame that switched scenes the new scene has not
  /// run its first-frame calls yet (its objects still stand as the scene file placed them), so
  /// that frame shows the previous scene's last picture once more, listed just before it was
  /// unloaded; the new scene is first drawn in its own first frame.
  void drawList(DrawList& out);
  /// Whether this frame switched scenes (from its scene switch to the next step()): its
  /// drawList() is the held picture of the previous scene.
  bool switchedThisFrame() const { return switchedThisFrame_; }
  /// Runtime images referenced by the last draw list (for the renderer's lookup).
  const RuntimeImage* runtimeImage(std::uint64_t id) const;
  bool quitRequested() const { return quitRequested_; }
  void requestQuit() { quitRequested_ = true; }

  // ---- Hand-offs from other threads (world_timers.cpp) ----
  /// Queues `fn` to run on the frame thread in step 4 of the next frame. Thread-safe.
  void post(std::function<void()> fn);

  // ---- Used by the engine's own parts ----
  struct Timer {
    std::uint64_t owner;
    Behaviour* behaviour;
    double due;
    double period;  ///< < 0: once
    const char* name;
    std::function<void()> fn;
    std::uint64_t seq;
  };
  void addTimer(Behaviour& b, double delay, double period, const char* name, std::function<void()> fn);
  void cancelTimers(const Behaviour& b);
  /// Runs `fn` as a moment of `component`, catching missing references and other errors:
  /// one diagnostic line names the behaviour, the object and the field; the game goes on.
  void guarded(Component& component, const char* moment, const std::function<void()>& fn);
  void objectActivityChanged(Object& o, bool wasActive);
  void structureChanged() { structureDirty_ = true; }
  void requestRemoval(Object& o);
  std::uint64_t nextId() { return ++ids_; }
  void componentAttached(Object& o, Component& c);

 private:
  // The frame's steps, in their order (step()).
  void stepInput();
  void stepFirstFrames();
  void stepFrames();
  void stepTimers();
  void stepHandOffs();
  void stepContacts();
  void stepAdvance();
  void stepRemovals();
  void stepSwitch();
  // Objects and lifetimes.
  void rebuildLists();
  void runCreateActivate(Object& o);
  void runDeactivate(Object& o);
  void destroyTree(Object& o, bool callMoments);
  static void collectTree(Object& root, std::set<Object*>& into);
  static std::set<std::uint64_t> colliderIdsOf(const std::set<Object*>& objects);
  /// Lets go of objects already out of every list (destroyed with their components).
  void forget(const std::set<Object*>& doomed);
  void unloadScene();
  Object& copyTree(const Object& src, Object* parent, std::map<Anchor*, std::shared_ptr<Anchor>>& map,
                   std::vector<Component*>& copied);
  /// Calls `name` on each behaviour of `receiver` that has it; without an argument only an
  /// operation that takes none.
  void callOperation(Object& receiver, const std::string& name, const OpArg& arg, bool withArgument);
  void applyGameStop();
  void endContactsOf(const std::set<std::uint64_t>& colliderIds);
  Object* hitTest(Vec2 screen);
  void deliverPointer(Object* target, const char* moment, void (Component::*fn)());

  const Registry& registry_;
  Content& content_;
  Services services_;
  std::unique_ptr<LinkGate> linkGate_;  ///< services_.device points here
  ContentWait contentWait_{*this};
  Random random_;
  ClassValues classValues_;
  std::string sceneName_;
  std::string pendingScene_;
  bool switchPending_ = false;
  // The previous scene's last picture, held across a scene switch (see drawList()).
  DrawList heldList_;
  bool holdingList_ = false, switchedThisFrame_ = false;

  std::vector<std::unique_ptr<Object>> owned_;
  std::vector<Object*> roots_;
  std::vector<Object*> survivors_;
  std::vector<Object*> templates_;
  std::vector<Object*> activeList_;
  /// Per active object (same index): the raisedAt() of its nearest OnTop ancestor-or-self,
  /// 0 for none. Drawing and the pointer take larger groups as nearer.
  std::vector<std::uint64_t> activeGroups_;
  std::vector<Component*> componentList_;
  // Per-kind lists of the active objects' components, rebuilt with the lists above.
  std::vector<Component*> behaviourList_;
  std::vector<Collider*> colliderList_;
  std::vector<Component*> advancingList_;  ///< animators, particles, sound sources
  bool structureDirty_ = true;
  // Working storage of the frame's steps, kept between frames so a steady frame allocates
  // nothing. Each is used by one step only, and steps do not nest.
  struct ContactBox {
    float minX, maxX, minY, maxY;
    Collider* c;
  };
  std::vector<Component*> firstFrameScratch_, frameScratch_, advanceScratch_;
  std::vector<ContactBox> contactBoxes_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> contactsNow_;
  std::vector<std::pair<double, std::uint64_t>> dueScratch_;
  // drawList()'s: items in hierarchy order, their sort keys, screen texts, runtime images seen.
  struct DrawKey {
    std::uint64_t group;  ///< on-top group, 0 for the scene's own drawings
    bool screen;          ///< a screen text: over its group's world drawings
    int layer, order;
    float z;
    std::size_t seq;
  };
  std::vector<DrawItem> drawItems_;
  std::vector<DrawKey> drawKeys_;
  std::vector<std::uint64_t> frameImageIds_;
  std::vector<Object*> removals_;

  std::vector<Timer> timers_;
  std::uint64_t timerSeq_ = 0;
  std::uint64_t ids_ = 0;

  float frameSeconds_ = 1.0f / 60.0f;
  float deltaTime_ = 0;
  double gameTime_ = 0;
  std::uint64_t frameCount_ = 0;
  float timeScale_ = 1;
  std::set<std::string> stopHolders_;

  float masterVolume_ = 1;
  bool soundPaused_ = false;
  bool systemAudioPause_ = false;

  std::vector<InputEvent> input_;
  int screenW_ = 1280, screenH_ = 768;
  bool backKeyDown_ = false;
  PointerState pointer_;

  /// Overlapping pairs of contact areas (smaller id first), sorted.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> contacts_;

  struct Tween {
    std::uint64_t object;
    Object* target;
    Vec3 from, to;
    double start, duration;
  };
  std::vector<Tween> tweens_;

  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;

  std::map<std::uint64_t, std::shared_ptr<const RuntimeImage>> frameImages_;
  bool quitRequested_ = false;
  friend class Object;
};

}  // namespace engine
