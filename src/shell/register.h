#pragma once
// The behaviour types of this folder: start-up, scene flow, the loading screen, the dialogs
// and the screen's small behaviours.
#include "engine/registry.h"

namespace game {

/// Adds every behaviour type of this folder to `r`, one line each.
void registerShell(engine::Registry& r);

// Parts of the folder written separately (each called by the one above).
void registerShellDialogs(engine::Registry& r);  // shell/register_dialogs.cpp
void registerShellScreen(engine::Registry& r);   // shell/register_screen.cpp

}  // namespace game
