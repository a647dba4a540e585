#pragma once
// Fitting the picture to the device, and small behaviours for short-lived objects.
#include "engine/world.h"

namespace game {

/// Before its first frame, gives the main camera the projection aspect `aspect`
/// (width / height): the view keeps that shape on any screen, fitted whole and centred
/// (engine/view_fit.h), nothing of it cut.
class CamareAutoFull : public engine::Behaviour {
  LD_BEHAVIOUR(CamareAutoFull)
 public:
  float aspect = 1.6666666f;
  void onFirstFrame() override;
};

/// Sets the main camera's aspect like CamareAutoFull (`aspect`), and each back-key press
/// toggles the active flag of `toggled` (when set).
class CameraFollow : public engine::Behaviour {
  LD_BEHAVIOUR(CameraFollow)
 public:
  float aspect = 1.6666666f;
  engine::Ref<engine::Object> toggled;
  bool checkPlay = false;  ///< kept for the scenes; nothing reads it
  void onFirstFrame() override;
  void onFrame() override;
};

/// Font size in pixels for a view `screenWidth` pixels wide: width × `perWidth800` / 800,
/// rounded to the nearest integer, a half to the even neighbour.
float fontSizeForWidth(int screenWidth, int perWidth800);

/// Each frame: the own screen text's font size = view width × 22 / 800 (22 px at 800; the
/// view is the whole screen on a 5:3 screen).
class AutoScaleGuitext : public engine::Behaviour {
  LD_BEHAVIOUR(AutoScaleGuitext)
 public:
  float aspect = 1.6666666f;  ///< kept for the scenes; the font rule does not use it
  void onFrame() override;
};

/// Each frame: the own screen text's font size = view width × 30 / 800 (30 px at 800).
class ScaleGuiText : public engine::Behaviour {
  LD_BEHAVIOUR(ScaleGuiText)
 public:
  void onFrame() override;
};

/// When created: sets the order within the layer of its object's drawing to `layer` (if
/// `IsSortLayer`), and removes its object `timeLife` seconds later (if `IsDestroy`).
/// The drawing is the object's first sprite, particle effect or world text.
class SortingLayer : public engine::Behaviour {
  LD_BEHAVIOUR(SortingLayer)
 public:
  bool IsSortLayer = false;
  bool IsDestroy = false;
  int layer = 0;
  float timeLife = 0;  ///< seconds
  void onCreated() override;

 private:
  void Kill();
};

/// Removes its object `time` seconds after its first frame (1.5 s when `time` is 0).
class TimeLife : public engine::Behaviour {
  LD_BEHAVIOUR(TimeLife)
 public:
  float time = 0;  ///< seconds; exactly 0 means 1.5
  void onFirstFrame() override;

 private:
  void Broken();
};

/// When pressed, removes the particle effects particle1 … particle5, in this order (the
/// effects, not the objects that carry them).
class DestroyParticle : public engine::Behaviour {
  LD_BEHAVIOUR(DestroyParticle)
 public:
  engine::Ref<engine::Particles> particle1, particle2, particle3, particle4, particle5;
  void onPressed() override;
};

/// Holds a reference for the scenes; no behaviour of its own.
class SplitCircle : public engine::Behaviour {
  LD_BEHAVIOUR(SplitCircle)
 public:
  engine::Ref<engine::Object> bubble;
};

/// The engine removes no single component: a removed effect is stopped, emptied, and can
/// never emit again (not on a later play, not when its object wakes up again).
void removeParticleEffect(engine::Particles& effect);

}  // namespace game
