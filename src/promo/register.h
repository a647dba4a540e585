#pragma once
// The behaviour types of this folder: remote configuration and cross-promotion.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerPromo(engine::Registry& r);

}  // namespace game
