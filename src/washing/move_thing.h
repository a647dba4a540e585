#pragma once
// A load of the washing activity: a thing that holds `count` pieces (its direct children) and
// is carried into the washing machine with the shared drag gesture. The two loads of the
// scene are partners (each names the other in `partner`): only one can be in the machine at
// a time, and when both are washed the "Next" button and the celebration "Goalss" appear.
//
// Depths: a thing outside the machine is held at depth -2 every frame (also while carried);
// "Next" waits at depth 2 while hidden and comes to -7 when shown.
// Layers: the carried thing is drawn on "Layer5" (order 10) and its pieces on "Layer4"; once
// released into the machine its pieces sink to "Layer1" (order 0).
#include <string>

#include "engine/world.h"
#include "washing/door_switches.h"

namespace game {

class MoveThing : public engine::Behaviour {
  LD_BEHAVIOUR(MoveThing)
 public:
  /// Position minus the pointer's world position, taken when pressed.
  engine::Vec3 offset{};
  /// Target of the glide: `home` outside the machine, the opening once released in it.
  engine::Vec3 glideTarget{};
  /// Home: the thing's own position before its first frame. Read by the partner.
  engine::Vec3 home{};
  /// Glide speed, world units per second.
  float glideSpeed = 30;
  bool gliding = false;
  /// In the machine. Set here on contact with the opening while the door is open; cleared
  /// only by PowerOn after a wash.
  bool inMachine = false;
  /// The machine's opening: its circle contact area accepts the thing, its position is where
  /// the thing settles.
  Ref<engine::Object> opening;
  /// The helper figure: its animator shows 1 while a full thing is carried, 2 once it is
  /// shut in, 0 on a tap of a washed thing; a press moves it to (helperX, helperY).
  Ref<engine::Object> helper;
  /// The hint figure, placed at (hintX, hintY) while the hints last.
  Ref<engine::Object> hintFigure;
  /// Pieces (direct children) the thing must hold to be carried.
  int count = 0;
  /// The machine door's switch: state 1 while open, 0 while closed.
  Ref<ChangeAnimation> doorSwitch;
  Ref<Animator> helperAnimator;  ///< the first animator on `helper` or below
  Ref<Animator> hintAnimator;    ///< the first animator on `hintFigure` or below
  float helperX = 0, helperY = 0;
  float hintX = 0, hintY = 0;
  /// Washed. Set by PowerOn.
  bool washed = false;
  /// Picked up full at least once.
  bool pickedUpFull = false;
  /// The scene object "Nana": the first hint shows while it has at most five children.
  Ref<engine::Object> waitingFriends;
  /// The other load.
  Ref<MoveThing> partner;
  /// The completion sound.
  engine::Clip doneSound;
  Ref<engine::Object> goalPicture;  ///< the scene object "Goalss"
  Ref<engine::Object> nextButton;   ///< the scene object "Next"
  /// The completion marks, shown by a tap once both loads are washed.
  Ref<engine::Object> doneMark1, doneMark2;

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
  void onDragged() override;
  void onReleased() override;
  void onContactBegin(engine::Collider& other) override;

 private:
  /// The thing holds exactly `count` pieces.
  bool full() const { return self().childCount() == count; }
  /// This thing and its partner are both washed.
  bool bothWashed() const;
  /// The hint figure at (hintX, hintY), at the depth of `helper`.
  void placeHint();
  void drawChildrenOn(const std::string& layer, bool setOrder);
};

/// "(x, y, z)" with two decimals each, as the press log line writes a position.
std::string positionText(engine::Vec3 p);

}  // namespace game
