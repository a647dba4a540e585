#pragma once
// The machine's power button: a press runs a wash of 600 frames (frames, not seconds) while
// the countdown label goes from "12" to "00". A wash needs the door closed, detergent in and
// one of the two things in the machine, and it uses the detergent up. At its end the thing
// inside is marked washed; the end actions then repeat every frame until the door is open
// again, and in that frame both things are released from the machine.
//
// `animators` (at least four): [0] the machine's running animation (1 during a wash);
// [1] and [2] the wash with the first or the second thing inside; [3] is only read and must
// follow the door (1 while open).
#include "engine/world.h"
#include "washing/cup_down.h"
#include "washing/door_switches.h"
#include "washing/move_thing.h"

namespace game {

class PowerOn : public engine::Behaviour {
  LD_BEHAVIOUR(PowerOn)
 public:
  engine::RefList<Animator> animators;
  /// Shown during a wash on "Layer1" with order 10.
  Ref<engine::Particles> washingPowder;
  Ref<Animator> helperAnimator;
  /// An animated figure; stands at (helperX, helperY) at the end of a wash.
  Ref<engine::Object> helper;
  float helperX = 0, helperY = 0;
  /// A wash is running.
  bool onChange = false;
  /// The scene's two things, [0] and [1].
  engine::RefList<MoveThing> moveThings;
  /// The countdown display.
  Ref<engine::TextLabel> countdown;
  Ref<CupDown> cupDown;
  /// Played once when a wash starts.
  engine::Clip startSound;
  /// The sound source on the button's own object; plays during a wash.
  Ref<engine::SoundSource> source;
  /// Frames since the wash started.
  int time = 0;

  void onCreated() override;
  void onFirstFrame() override;
  void onPressed() override;
  void onFrame() override;
  void changeState0(int id);
  void changeState1(int id);
  void changeState2(int id);

  /// The countdown text for a frame of the wash, or nullptr where the text stays as it is.
  static const char* countdownText(int frame);
};

}  // namespace game
