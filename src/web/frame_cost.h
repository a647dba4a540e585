#pragma once
// The game's frame cost in the page, measured as the bare page measures its floor
// (bench/web): each scene named by ?cost= in a fresh run of a returning player, reached
// from the first scene and stepped 120 times (the desktop render benchmark's frames), then
// its drawing is timed in batches of at least 20 ms, each ending when the GPU has finished
// (a one-pixel read-back), median of ?samples= batches.
// The report goes to the console ("game: cost {json}") and to globalThis.gameReport.cost.
#include "app/platform.h"
#include "backend/sdl/window.h"
#include "engine/audio_out.h"
#include "web/page_options.h"

namespace app {

/// Runs are made on `platform` with `audio`, one for each scene; `window` draws them.
void measureFrameCost(const PageOptions& page, const Platform& platform, engine::AudioOut* audio,
                      engine::sdl::Window& window);

}  // namespace app
