#pragma once
// The behaviour types of this folder: advertising.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerAds(engine::Registry& r);

}  // namespace game
