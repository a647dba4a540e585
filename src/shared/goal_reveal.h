#pragma once
// What an activity shows when its goal is reached, the same in every activity.
#include "engine/world.h"

namespace game {

/// The goal picture's drawing (on `goals`; `drawingLabel` names it in a missing-reference
/// line) enabled on "Layer5" in front of the activity (order 100), then `next` (the "Next"
/// button) active at depth -7, in front of the scene. A missing goal picture stops before
/// "Next" is shown.
void showGoalAndNext(const engine::Ref<engine::Object>& goals, const char* drawingLabel,
                     const engine::Ref<engine::Object>& next);

}  // namespace game
