#pragma once
// The detergent cup: a press pours detergent into the machine. A pour runs 150 frames (frames,
// not seconds) and leaves the machine holding detergent (`onExist`) until PowerOn's next wash
// end clears it.
//
// `animators` (at least four): [0] must show 1 for a press to count and is driven to 2 while
// pouring and to 0 at the end (the game never brings it back to 1: that is the scene's job);
// [1] shows 1 from frame 10 to frame 139 of the pour; [2] and [3] are only read and must
// show 0 for a press to count.
#include "engine/world.h"
#include "shared/picture_switch.h"

namespace game {

class CupDown : public engine::Behaviour {
  LD_BEHAVIOUR(CupDown)
 public:
  /// Picture 1 on the press, 2 while pouring, 0 at the end.
  Ref<ChangeSprite> cupPicture;
  engine::RefList<Animator> animators;
  bool onChange = false;
  /// Detergent is in the machine.
  bool onExist = false;
  /// Placed at (0.5, -0.1) in every frame of a pour.
  Ref<engine::Object> soapSwirl;
  /// Frames since the pour started.
  int time = 0;
  /// The pouring sound.
  engine::Clip pourSound;
  /// Added to the cup's own object before its first frame.
  Ref<engine::SoundSource> source;

  void onFirstFrame() override;
  void onPressed() override;
  void onFrame() override;
  void changeState0(int id);
  void changeState1(int id);
};

}  // namespace game
