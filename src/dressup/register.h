#pragma once
// The behaviour types of this folder: dress-up.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerDressup(engine::Registry& r);

}  // namespace game
