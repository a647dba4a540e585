#pragma once
// Every behaviour type the game knows, registered folder by folder (see behaviours.cpp).
#include "engine/registry.h"

namespace game {

/// A registry holding every behaviour of the game; in a build that plays the development
/// scenes (not the installed game), their pieces too.
const engine::Registry& behaviours();

}  // namespace game
