#pragma once
// Built-in components. They are data that the world advances (animation, particles, sound
// delays) and draws; behaviours set their public members and call their operations. What a
// scene file sets on each, under which key, is its table in component_fields.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/field_kinds.h"
#include "engine/math.h"

/// Declares a built-in component class: the type name scene files use and its table of fields
/// (`describe`, in component_fields.cpp).
#define LD_COMPONENT(Class, Name)                                      \
 public:                                                               \
  static constexpr const char* kTypeName = Name;                       \
  const char* typeName() const override { return kTypeName; }          \
  const ::engine::ComponentType* type() const override;                \
  static void describe(::engine::Describe<Class>& d);                  \
                                                                       \
 public:

namespace engine {

template <class B>
class Describe;
template <class Host, class T>
class FieldTable;

/// Sprite drawing: a picture on a draw layer. Draw order: layer (stacking order from the
/// project's settings), then `order` (larger in front), then depth (larger z further away).
class SpriteDrawing : public Component {
  LD_COMPONENT(SpriteDrawing, "Sprite")
  Sprite sprite;
  bool enabled = true;
  std::string layer = "Default";
  int order = 0;
  Color tint;
  /// World size of the drawn picture (picture size × world scale), as bounds width/height.
  Vec2 boundsSize() const;
};

/// One clip of an animation controller: what the object shows for one value of "state".
/// All motions are visual only: they change how the object's own drawing is shown, never its
/// transform, so behaviours keep full control of positions.
struct AnimationClip {
  std::vector<Sprite> frames;  ///< empty: the drawing's picture is left alone
  float fps = 8;
  bool loop = true;
  float spinDegPerSecond = 0;
  float bobAmplitude = 0, bobPeriod = 1;      ///< world units up and down
  float pulseAmplitude = 0, pulsePeriod = 1;  ///< scale 1 ± amplitude
  float swingDegrees = 0, swingPeriod = 1;    ///< rocking rotation
  Vec2 offset{0, 0};                          ///< constant visual offset
  float scale = 1;                            ///< constant visual scale
  bool hidden = false;                        ///< the drawing is not shown in this state
  float alpha = 1;

  /// The keys of a clip in scene files (component_fields.cpp).
  static void describe(FieldTable<AnimationClip, AnimationClip>& d);
};

/// Animation controller driven by one integer parameter "state". A change of state restarts
/// the clip. Disabled: the clip stands still. `speed` multiplies the playback rate.
class Animator : public Component {
  LD_COMPONENT(Animator, "Animator")
  int state = 0;
  bool enabled = true;
  float speed = 1;
  std::map<int, AnimationClip> clips;

  void setState(int value) { state = value; }
  int getState() const { return state; }

  // Advanced by the world (game time).
  void advance(float dt);
  /// The clip for the current state (the "default" clip -1 if none), or nullptr.
  const AnimationClip* currentClip() const;
  // Visual result for drawing.
  Vec2 visualOffset() const { return visualOffset_; }
  float visualRotation() const { return visualRotation_; }
  float visualScale() const { return visualScale_; }
  bool visualHidden() const { return visualHidden_; }
  float visualAlpha() const { return visualAlpha_; }
  double clipTime() const { return clipTime_; }
  void resetRuntime() {
    shownState_ = 0x7fffffff;
    clipTime_ = 0;
  }

 private:
  int shownState_ = 0x7fffffff;
  double clipTime_ = 0;
  Vec2 visualOffset_{};
  float visualRotation_ = 0, visualScale_ = 1, visualAlpha_ = 1;
  bool visualHidden_ = false;
};

/// Contact area: a box or a circle. There is no physical response: every enabled area of an
/// active object takes part in overlap reporting; `trigger` is kept as data for behaviours.
class Collider : public Component {
  LD_COMPONENT(Collider, "Collider")
  enum class Shape { Box, Circle } shape = Shape::Box;
  Vec2 size{1, 1};     ///< box, world units at scale 1
  float radius = 0.5f; ///< circle, world units at scale 1
  Vec2 offset{0, 0};   ///< from the object's position, at scale 1
  bool trigger = false;
  bool enabled = true;

  /// World centre (position + offset × scale, rotated with the object).
  Vec2 worldCentre() const;
  /// World half extents of the box (scale applied; rotation ignored) or the circle's radius.
  Vec2 worldHalfSize() const;
  float worldRadius() const;
  bool containsPoint(Vec2 p) const;
  bool overlaps(const Collider& other) const;
};

/// A sound source: one voice. Playing restarts the clip; a delayed play waits game time.
class SoundSource : public Component {
  LD_COMPONENT(SoundSource, "Sound")
  Clip clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  void play();
  void playDelayed(float seconds);
  void pause();
  void stop();
  void setClip(const Clip& c) { clip = c; }
  bool isPlaying() const;
  bool paused() const { return paused_; }
  bool playRequested() const { return playing_; }
  float pendingDelay() const { return delay_; }

  void onActivated() override;
  void onDeactivated() override;
  /// Advanced by the world: counts a pending delay down.
  void advance(float dt);

 private:
  bool playing_ = false;
  bool paused_ = false;
  float delay_ = -1;  ///< < 0: no delayed play pending
  double playAt_ = 0;  ///< game time of the delayed play
  bool awoken_ = false;
};

/// Particle emitter. Particles live in world space and are drawn on the emitter's layer.
class Particles : public Component {
  LD_COMPONENT(Particles, "Particles")
  std::vector<Sprite> sprites;  ///< one picked per particle
  float rate = 20;              ///< particles per second while emitting
  int burst = 0;                ///< particles at each play
  float duration = 1;           ///< seconds of emission per play (loop: repeats)
  bool loop = false;
  float lifeMin = 0.6f, lifeMax = 1.2f;
  float speedMin = 1, speedMax = 3;       ///< world units per second
  float angleMin = 0, angleMax = 360;     ///< emission direction, degrees
  float gravity = 0;                      ///< world units per second², downward positive
  float sizeStart = 1, sizeEnd = 0.5f;    ///< scale of the sprite
  float spin = 0;                         ///< degrees per second
  float spawnRadius = 0;
  bool fade = true;
  int maxParticles = 200;  ///< 0 to 5000 (a file's larger value is taken as 5000)
  bool playOnAwake = false;
  std::string layer = "Default";
  int order = 0;

  void play();
  void stop();
  bool isPlaying() const { return emitting_; }

  struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1, rotation = 0;
    int sprite = 0;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  void advance(float dt);
  void onActivated() override;
  void seed(std::uint32_t s) { rng_.seed(s); }
  void resetRuntime() {
    emitting_ = awoken_ = false;
    particles_.clear();
    emitClock_ = emitCarry_ = 0;
  }

 private:
  void spawn();
  bool emitting_ = false;
  float emitClock_ = 0, emitCarry_ = 0;
  std::vector<Particle> particles_;
  std::minstd_rand rng_{12345};
  bool awoken_ = false;
};

/// Orthographic camera. The main camera is the first active camera with `main` set.
class Camera : public Component {
  LD_COMPONENT(Camera, "Camera")
  float halfHeight = 5;          ///< half the view's height, world units
  float aspect = 5.0f / 3.0f;    ///< projection aspect, width / height
  bool main = true;
  Color background{0.75f, 0.91f, 1.0f, 1};
  /// Screen pixels (origin upper left) and a depth to world, for a screen of w × h pixels on
  /// which the view is fitted (view_fit.h: one scale, centred, bands beside it). The
  /// resulting z is the camera's z plus `depth`; a point in a band lies outside the view.
  Vec3 screenToWorld(Vec3 screen, int w, int h) const;
  Vec2 worldToScreen(Vec3 world, int w, int h) const;
};

/// A text in the world (a label), drawn with the other drawings.
class TextLabel : public Component {
  LD_COMPONENT(TextLabel, "Label")
  std::string text;
  float size = 0.6f;  ///< line height, world units
  Color color{0.23f, 0.2f, 0.33f, 1};
  Color outline{1, 1, 1, 0};
  std::string layer = "Default";
  int order = 0;
  bool enabled = true;
  Vec2 anchor{0.5f, 0.5f};
};

/// A text in screen space over the scene; the font size is in pixels.
class ScreenText : public Component {
  LD_COMPONENT(ScreenText, "ScreenText")
  std::string text;
  float fontSize = 22;
  Vec2 position{0.5f, 0.5f};  ///< fraction of the view (World::view()), (0,0) lower left
  Color color{1, 1, 1, 1};
  Color outline{0.23f, 0.2f, 0.33f, 1};
  Vec2 anchor{0.5f, 0.5f};
  bool enabled = true;
};

/// Decides which interface control a pointer hits. With blocking on, a world contact area in
/// front of a control (smaller depth) takes the pointer instead.
class HitTester : public Component {
  LD_COMPONENT(HitTester, "HitTester")
  enum Blocking : int { None = 0, Flat = 1, Solid = 2, All = 3 };
  int blocking = None;
};

/// Lifts its object's whole hierarchy over everything else of the scene while it is active:
/// its drawings (whatever their layers, orders and depths) and its screen texts are drawn
/// after the rest of the frame, screen texts included, and the pointer reaches its contact
/// areas and controls before any other. Of several, the one activated last lies uppermost.
/// Dialogs and popups carry it, so nothing of the scene shows through them or takes their taps.
class OnTop : public Component {
  LD_COMPONENT(OnTop, "OnTop")
  void onActivated() override;
  /// Increases with each activation; 0 until the first. Larger lies above.
  std::uint64_t raisedAt() const { return raisedAt_; }

 private:
  std::uint64_t raisedAt_ = 0;
};

/// An interface control: hit above world objects; a click calls `operation` on the behaviours
/// of `target` (with `argument` when the operation takes one). The hit area is the object's
/// contact area, else its drawing's bounds.
class Control : public Component {
  LD_COMPONENT(Control, "Control")
  Ref<Object> target{"target"};
  /// None: a tap catcher, which takes the taps that reach it and calls nothing (a popup's
  /// backdrop).
  std::optional<std::string> operation;
  OpArg argument;  ///< none: the operation is sent as a message without argument
  bool enabled = true;
  void onClicked() override;
  bool containsPoint(Vec2 p) const;
  /// The object the operation goes to: `target`, else the control's own object.
  const Object* receiver() const;
};

}  // namespace engine
