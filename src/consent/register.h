#pragma once
// The behaviour types of this folder: consent and privacy.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerConsent(engine::Registry& r);

}  // namespace game
