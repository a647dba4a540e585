#pragma once
// The behaviour types of this folder: the development scenes' pieces (not in the installed game).
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerDevelopment(engine::Registry& r);

}  // namespace game
