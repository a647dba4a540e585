#pragma once
// The behaviour types of this folder: the hanging activities.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerHanging(engine::Registry& r);

}  // namespace game
