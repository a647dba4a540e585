#pragma once
// The pointer contract. Mouse and the first touch finger are one pointer. Input events are
// routed in step 1 of a frame, to the front-most contact area under the pointer: interface
// controls first, then world objects by smallest depth, then draw order (see World::hitTest).
//
//   frame | what happened                       | moments (on every component of the object)
//   ------+-------------------------------------+-------------------------------------------
//   f0    | pointer goes down over A            | A: pressed
//   f1..  | pointer stays down (moved or not)   | A: dragged, once per frame, even when the
//         |                                     |    pointer is no longer over A
//   fk    | pointer goes up over A              | A: released, then clicked
//   fk    | pointer goes up elsewhere           | A: released (no click)
//   any   | front-most object under the pointer | old one: leave; new one: enter (after the
//         | changed                             |    press/release moments of that frame)
//
// A press over nothing presses nothing: its drag frames and release go nowhere. The press
// frame is not a drag frame; neither is the release frame. Several events in one frame are
// handled in order (a press and a release in one frame give pressed, released, clicked).
#include "engine/math.h"
#include "engine/refs.h"

namespace engine {

class Object;

class PointerState {
 public:
  Vec2 screen() const { return screen_; }
  bool held() const { return held_; }
  bool present() const { return present_; }

 private:
  friend class World;
  Vec2 screen_{};
  bool held_ = false;
  bool present_ = false;
  bool pressedThisFrame_ = false;
  Ref<Object> pressed_{"pressed object"};
  Ref<Object> hovered_{"hovered object"};
};

}  // namespace engine
