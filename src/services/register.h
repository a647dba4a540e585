#pragma once
// The behaviour types of this folder: the connectivity probe and sound.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerServices(engine::Registry& r);

// Parts of the folder written separately (each called by the one above).
void registerProbe(engine::Registry& r);  // services/register_probe.cpp
void registerSound(engine::Registry& r);  // services/register_sound.cpp

}  // namespace game
