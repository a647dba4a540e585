#pragma once
// Gentle guidance in the activity scenes. The scene lists its steps in order (hint_steps.h);
// the first step whose tests all hold is the next step. Once the next step has stayed the
// same for `idleSeconds` of game time, and the child has not touched the screen for
// `quietSeconds`, the `glow` (a picture of its own, child of this object) pulses around the
// step's object. It goes the moment the pointer is down, while the game is stopped (a dialog
// is open), and when the step changes.
//
// The glow only follows the hinted object's place and size: it never moves, scales or
// animates the object itself, whose behaviours keep full control of it.
#include <vector>

#include "engine/world.h"
#include "shell/hint_steps.h"

namespace game {

class NextStepHint : public engine::Behaviour {
  LD_BEHAVIOUR(NextStepHint)
 public:
  std::vector<HintStep> steps;
  /// The glow's drawing; its object is placed and scaled over the hinted object.
  engine::Ref<engine::SpriteDrawing> glow{"glow"};
  float idleSeconds = 6;    ///< without progress before the glow shows
  float quietSeconds = 3;   ///< without a touch before the glow shows (again)
  float pulsePeriod = 0.9f; ///< seconds per pulse
  float margin = 1.45f;     ///< the glow's size over the hinted object's size

  /// The index of the next step, -1 when no step holds.
  int step = -1;
  float sinceProgress = 0;
  float sinceTouch = 0;
  float pulseTime = 0;
  /// The object glowing now (empty while no glow shows).
  engine::Ref<engine::Object> hinted{"hinted"};

  void onCreated() override;
  void onFrame() override;

 private:
  int nextStep() const;
  void showOver(engine::Object& target);
  void hide();
};

}  // namespace game
