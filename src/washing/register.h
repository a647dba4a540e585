#pragma once
// The behaviour types of this folder: the washing activities and the machine's door switches.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerWashing(engine::Registry& r);

// Parts of the folder written separately (each called by the one above).
void registerWashingTools(engine::Registry& r);  // washing/register_tools.cpp
void registerWashingZoom(engine::Registry& r);   // washing/register_zoom.cpp

}  // namespace game
