#pragma once
// The water tap: every press (there is no guard) runs water for 150 frames, counted from the
// first press of the run; a press during a run restarts the sound and lets the count go on.
//
// `animators` (at least three): [0] and [2] are driven to 1 while the water runs, [0] back to
// 0 at the end ([2] never); [1] shows 1 from frame 40 to frame 139 of the run.
#include "engine/world.h"
#include "shared/picture_switch.h"

namespace game {

class WashingWater : public engine::Behaviour {
  LD_BEHAVIOUR(WashingWater)
 public:
  /// Picture 1 while the water runs, 0 at the end.
  Ref<ChangeSprite> tapPicture;
  engine::RefList<Animator> animators;
  /// Placed at (xPosition, yPosition) on each press.
  Ref<engine::Object> water;
  float xPosition = 0, yPosition = 0;
  bool onChange = false;
  /// Played once at the tap on each press.
  engine::Clip tapSound;
  /// The running-water sound.
  engine::Clip waterSound;
  /// Added to the tap's own object before its first frame.
  Ref<engine::SoundSource> source;
  /// Frames since the water started.
  int time = 0;

  void onFirstFrame() override;
  void onPressed() override;
  void onFrame() override;
  void changeState0(int id);
  void changeState1(int id);
  void changeState2(int id);
};

}  // namespace game
