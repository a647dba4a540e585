#pragma once
// Gentle guidance in every scene a child plays. The scene lists its steps in order
// (hint_steps.h); the first step whose tests all hold is the next step. Once the next step
// has stayed the same for `idleSeconds` of game time (`firstIdleSeconds` before the child has
// done anything), and the child has not touched the screen for `quietSeconds`, the `glow` (a
// picture of its own, child of this object) pulses around the step's object, and the `hand`
// shows what to do with it: it presses the object for a tap, and for a drag it carries it,
// again and again, from the object to the step's `to`, which the `place` marks. They go the
// moment the pointer is down, while the game is stopped, while a popup or dialog (an OnTop
// hierarchy) lies over the scene, and when the step changes. A step whose object is on the
// uppermost popup or dialog (its close button, the play button of a start dialog) is hinted
// over it, and its idle time runs on frame time while that dialog stops the game.
//
// Glow, place and hand only follow the hinted objects' places and sizes: they never move, scale or
// animate the objects themselves, whose behaviours keep full control of them.
#include <vector>

#include "engine/world.h"
#include "shell/hint_steps.h"

namespace game {

class NextStepHint : public engine::Behaviour {
  LD_BEHAVIOUR(NextStepHint)
 public:
  std::vector<HintStep> steps;
  /// The glow's drawing; its object is placed and scaled over the hinted object. An object
  /// of the glow or the hand that carries OnTop is active only while the hint shows, so each
  /// showing raises it over every popup or dialog opened before.
  engine::Ref<engine::SpriteDrawing> glow{"glow"};
  /// The mark of a drag's place (may be empty): it stands at the middle of the step's `to`,
  /// at its own size, while a drag is hinted, so that where the object goes shows even while
  /// the hand rests on the object.
  engine::Ref<engine::SpriteDrawing> place{"place"};
  /// The hand's drawing (may be empty: the glow alone). Its object stands at the point the
  /// hand touches plus `handOffset`, which puts the picture's fingertip on the point.
  engine::Ref<engine::SpriteDrawing> hand{"hand"};
  float idleSeconds = 6;    ///< without progress before the glow shows
  /// Before the first hint shows while the child has done nothing yet: no touch, no change
  /// of step since the scene started (negative: idleSeconds).
  float firstIdleSeconds = -1;
  float quietSeconds = 3;   ///< without a touch before the glow shows (again)
  float pulsePeriod = 0.9f; ///< seconds per pulse
  float margin = 1.45f;     ///< the glow's size over the hinted object's size
  float dragSeconds = 1.6f; ///< the hand's way from a dragged object to its place
  /// World units from the point the hand touches to the hand object's position.
  engine::Vec3 handOffset{0, 0, 0};

  /// The index of the next step, -1 when no step holds.
  int step = -1;
  float sinceProgress = 0;
  float sinceTouch = 0;
  float pulseTime = 0;
  /// The child has touched the screen or the step has changed since the scene started
  /// (firstIdleSeconds is over).
  bool progressed = false;
  /// The object glowing now (empty while no glow shows), and where the hand carries it
  /// (empty for a tap or while no glow shows).
  engine::Ref<engine::Object> hinted{"hinted"};
  engine::Ref<engine::Object> hintedTo{"hintedTo"};

  void onCreated() override;
  void onFrame() override;

 private:
  int nextStep() const;
  /// The root of the uppermost open on-top hierarchy (a popup, a dialog) but the hint's own
  /// pictures (its object's descendants), or null.
  engine::Object* uppermostOther();
  void showOver(engine::Object& target, engine::Object* to);
  void markPlace(const engine::Vec2* at, float wave);
  void moveHand(engine::Vec2 from, const engine::Vec2* to);
  void hide();
};

}  // namespace game
