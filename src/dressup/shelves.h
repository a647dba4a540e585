#pragma once
// The sliding panels of the dress-up screen: category bars and item shelves, the buttons that
// open them, and the pair of page buttons that the paged item icons watch.
//
// Every panel slides along its own x axis by its speed × the frame's game time, towards its
// open limit while its flag is set and towards its closed limit otherwise, and is held between
// the two limits (world x of the panel's position):
//   category bar  2 units/s   open -3.53   closed -6
//   shelf         4 units/s   open -2      closed -7
#include "engine/world.h"

namespace game {

using engine::Behaviour;
using engine::Ref;
using engine::Vec3;

/// A category bar: slides open while `onMove` is set.
class ChangeContainer : public Behaviour {
  LD_BEHAVIOUR(ChangeContainer)
 public:
  static constexpr float kOpenX = -3.53f;
  static constexpr float kClosedX = -6.0f;
  bool onMove = false;
  Vec3 translate{};  ///< world units per second; (2, 0, 0) from the first frame on
  void onFirstFrame() override;
  void onFrame() override;
};

class SelectItem;

/// An item shelf: slides open while `onTranslate` of its category button is set.
class TranslateContainer : public Behaviour {
  LD_BEHAVIOUR(TranslateContainer)
 public:
  static constexpr float kOpenX = -2.0f;
  static constexpr float kClosedX = -7.0f;
  Vec3 translate{};  ///< world units per second; (4, 0, 0) from the first frame on
  Ref<SelectItem> selectItem;
  void onFirstFrame() override;
  void onFrame() override;
};

/// A category button: a press opens the shelves that watch it and closes the shelves that
/// watch the buttons of `shelf1` to `shelf3`.
class SelectItem : public Behaviour {
  LD_BEHAVIOUR(SelectItem)
 public:
  bool onTranslate = false;
  Ref<TranslateContainer> shelf1, shelf2, shelf3;
  void onPressed() override;
};

/// Opens its bar before the first frame (the bar shown when the screen starts).
class CreateSelectItem : public Behaviour {
  LD_BEHAVIOUR(CreateSelectItem)
 public:
  Ref<ChangeContainer> bar;
  void onFirstFrame() override;
};

/// A bar button (Up and Down act alike): a press opens the first bar, closes the other two,
/// logs the flags of the first two ("True  False") and closes the eleven shelves it names.
class BarButton : public Behaviour {
 public:
  Ref<ChangeContainer> bar1, bar2, bar3;
  Ref<TranslateContainer> shelf1, shelf2, shelf3, shelf4, shelf5, shelf6, shelf7, shelf8, shelf9, shelf10, shelf11;
  void onPressed() override;

 protected:
  template <class B>
  static void describeFields(engine::Describe<B>& d);
};

class Up : public BarButton {
  LD_BEHAVIOUR(Up)
};

class Down : public BarButton {
  LD_BEHAVIOUR(Down)
};

class ButtonDown;

/// Page button for page 0 of the paged icons: a press sets its `chosen` and clears its partner's.
class ButtonUp : public Behaviour {
  LD_BEHAVIOUR(ButtonUp)
 public:
  bool chosen = false;
  Ref<ButtonDown> btnDown;
  void onPressed() override;
};

/// Page button for page 1: a press sets its `chosen` and clears its partner's.
class ButtonDown : public Behaviour {
  LD_BEHAVIOUR(ButtonDown)
 public:
  bool chosen = false;
  Ref<ButtonUp> btnUp;
  void onPressed() override;
};

}  // namespace game
