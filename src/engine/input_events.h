#pragma once
// Raw input as the backends report it, before the world routes it to objects.
#include <vector>

namespace engine {

/// One input event in window pixels (origin at the upper left corner, y down, as windows
/// report them). Mouse and touch are one pointer: the first finger drives it.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, BackKey, Quit } kind;
  float x = 0, y = 0;
};

}  // namespace engine
