#pragma once
// The outfit changers on the item icons. Pressing an icon makes a copy of it at the top of the
// scene; the copy (its object's name carries "(Clone)") flies to the character's part, grows
// on the way, and on arrival removes itself, sets the part's picture switch and plays the
// arrival burst of "ColliderParticle". MakeUp changes its picture at once, without a copy.
// ChangeBoot also runs the screen's countdown: `count` frames (1500 by default; the scene
// sets its own), shown on "GUIText" as 15 until the last 1500 frames, then 14 ... 0 a step
// each 100 frames; when it is over, "Goals" and "Next" appear.
#include <string>

#include "dressup/shelves.h"
#include "engine/world.h"
#include "shared/picture_switch.h"

namespace game {

using engine::Clip;
using engine::Object;

/// What the four flying changers share. Not a scene type itself.
class FlyingChanger : public Behaviour {
 public:
  int state = 0;             ///< the icon's number on its page, from 0
  Ref<Object> target;        ///< where the copy flies (the character's part)
  float flySpeed = 5;        ///< flying speed of the copy, world units per second
  Vec3 pressPosition{};      ///< where the last press was; kept for dumps
  Ref<Object> arrivalBurst;  ///< "ColliderParticle", the arrival burst

  void onFirstFrame() override;

 protected:
  /// The object is a flying copy (not the icon on the shelf).
  bool isFlyingCopy() const;
  /// The press: `pressSound` (when the changer has one) at the icon, then a copy of the pressed
  /// object at its position and rotation.
  Object& launchCopy(const Clip* pressSound);
  /// One frame of flight: drawn on "Layer5", moved towards `target` by at most
  /// flySpeed × game time, grown by (0.015, 0.015, 1). True on arrival (closer than 0.5),
  /// when the copy's removal has been asked for.
  bool flyAndArrive();
  /// After the part's picture is set: the burst at the target, then `arrivalSound`.
  void showArrival(const Clip* arrivalSound);
  /// The paged picture number: state + 1 on page 0, state + 7 on page 1.
  int pagedPicture(const ChangeSprite& page) const { return page.state == 0 ? state + 1 : state + 7; }
  /// Follows the page buttons: ButtonUp set shows page 0, then ButtonDown set shows page 1.
  static void followPage(ChangeSprite& page, const ButtonUp& up, const ButtonDown& down);
};

/// The scene-file keys of a paged changer's two picture switches.
struct PagedChangerKeys {
  const char* part;  ///< the character's part the copy sets
  const char* icon;  ///< the icon's own switch
};

/// What ChangeHair and ChangeSkirt are: a flying changer with a press sound and an arrival
/// sound whose picture number follows the page of its icon. They differ only in their two
/// switches' keys. Not a scene type itself.
class PagedChanger : public FlyingChanger {
 public:
  Ref<ChangeSprite> part;  ///< the character's part; set to the paged picture on arrival
  Ref<ChangeSprite> icon;  ///< the icon's own switch; its state is the page
  Ref<ButtonUp> btnUp;
  Ref<ButtonDown> btnDown;
  Clip pressSound, arrivalSound;
  void onPressed() override;
  void onFrame() override;

 protected:
  /// The fields of changer type C, its two switches under `keys`.
  template <class C>
  static void describePaged(engine::Describe<C>& d, PagedChangerKeys keys);
};

class ChangeHair : public PagedChanger {
  LD_BEHAVIOUR(ChangeHair)
 public:
  static constexpr PagedChangerKeys kKeys{"hair", "itemHair"};
};

class ChangeSkirt : public PagedChanger {
  LD_BEHAVIOUR(ChangeSkirt)
 public:
  static constexpr PagedChangerKeys kKeys{"skirt", "itemskirt"};
};

/// Silent: no press sound, no arrival sound.
class ChangeClothes : public FlyingChanger {
  LD_BEHAVIOUR(ChangeClothes)
 public:
  Ref<ChangeSprite> clothes;
  void onPressed() override;
  void onFrame() override;
};

class ChangeBoot : public FlyingChanger {
  LD_BEHAVIOUR(ChangeBoot)
 public:
  Ref<ChangeSprite> boot;
  Clip pressSound, arrivalSound;
  Ref<Object> nextButton;   ///< "Next", shown when the countdown is over
  Ref<Object> goalPicture;  ///< "Goals", the goal picture (its drawing is switched)
  /// Frames left of the countdown. Set in the editor: the countdown's length (the scene gives
  /// a slow four-year-old time to dress the figure); every start and every flying copy counts
  /// down from that length.
  int count = 1500;
  int countShown = 0;         ///< what "GUIText" shows: 15 down to 0
  Ref<Object> countdownText;  ///< "GUIText", an on-screen text

  void onCreated() override;
  void onFirstFrame() override;
  void onPressed() override;
  void onFrame() override;

 private:
  int frames_ = 1500;  ///< the countdown's length: `count` as the scene set it
};

/// A make-up icon: a press sets the face switch (`clothes`) to state + 1 at once.
class MakeUp : public Behaviour {
  LD_BEHAVIOUR(MakeUp)
 public:
  Ref<ChangeSprite> clothes;
  int state = 0;
  void onPressed() override;
};

}  // namespace game
