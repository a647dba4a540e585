#pragma once
// The behaviour types of this folder: the pieces several folders share.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerShared(engine::Registry& r);

}  // namespace game
