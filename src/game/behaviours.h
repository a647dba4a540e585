#pragma once
// Every behaviour type the game knows, registered folder by folder (see behaviours.cpp).
#include "engine/registry.h"

namespace game {

/// A registry holding every behaviour of the game.
const engine::Registry& behaviours();

// One registration function per subsystem folder; each lists its types, one line each.
void registerShell(engine::Registry& r);
void registerWashing(engine::Registry& r);
void registerHanging(engine::Registry& r);
void registerDressup(engine::Registry& r);
void registerAds(engine::Registry& r);
void registerPromo(engine::Registry& r);
void registerConsent(engine::Registry& r);
void registerServices(engine::Registry& r);

// Parts of folders that are written separately.
void registerShellDialogs(engine::Registry& r);   // shell/register_dialogs.cpp
void registerShellScreen(engine::Registry& r);    // shell/register_screen.cpp
void registerWashingTools(engine::Registry& r);   // washing/register_tools.cpp
void registerWashingZoom(engine::Registry& r);    // washing/register_zoom.cpp
void registerProbe(engine::Registry& r);          // services/register_probe.cpp
void registerSound(engine::Registry& r);          // services/register_sound.cpp

}  // namespace game
