#pragma once
// Where the camera's view lies on a screen of any shape. The view keeps its own shape (the
// camera's aspect, 5:3 in every scene): it is drawn at one uniform scale, as large as the
// screen allows, centred. What is left over are bands beside the view (a screen wider than the
// view) or above and below it (a taller one); a band shows no part of the world and takes no
// press.
#include "engine/math.h"

namespace engine {

/// A rectangle of screen pixels, origin at the screen's upper left corner, y down.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  /// The nearest point of the rectangle to `p` (p itself when inside).
  Vec2 clamp(Vec2 p) const;
};

/// The view of shape `aspect` (width / height) fitted into a screen of `screenWidth` x
/// `screenHeight` pixels. A screen or aspect without extent gives the whole screen.
ScreenRect fitView(int screenWidth, int screenHeight, float aspect);

}  // namespace engine
