#pragma once
// The picture shown while the screen is held upright (taller than wide): a phone turning to
// lie on its side, no words, over the whole window (its backdrop spans the view, so the
// bands continue it). Appended to the frame's draw list in the world camera's coordinates,
// after everything else.
#include <vector>

#include "engine/content.h"
#include "engine/draw_list.h"

namespace app {

/// The content pictures the turn picture draws (the content check makes sure they exist).
struct TurnPictures {
  static constexpr const char* kBackdrop = "art/shell/turn-backdrop.svg";
  static constexpr const char* kPhone = "art/shell/turn-phone.svg";
  static constexpr const char* kArrow = "art/shell/turn-arrow.svg";
  static std::vector<const char*> all() { return {kBackdrop, kPhone, kArrow}; }
};

/// The phone's angle in degrees (counter-clockwise; -90 lies on its side) and opacity
/// `seconds` into the picture: upright for a moment, a turn clockwise, a rest on its side,
/// then it fades and starts again (every kTurnCycleSeconds).
struct TurnPose {
  float angleDeg = 0;
  float opacity = 1;
};
inline constexpr double kTurnCycleSeconds = 3.0;
TurnPose turnPoseAt(double seconds);

/// Appends the picture as it stands `seconds` after it appeared.
void appendTurnPicture(engine::DrawList& list, double seconds, const engine::Content& content);

}  // namespace app
