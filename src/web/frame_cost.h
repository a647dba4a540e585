#pragma once
// The game's frame cost in the page, measured as the bare page measures its floor
// (bench/web): each scene named by ?cost= in a fresh run of a returning player, reached
// from the first scene and stepped 120 times (the desktop render benchmark's frames), then
// its drawing is timed in batches of at least 20 ms, each ending when the GPU has finished
// (a one-pixel read-back), median of ?samples= batches. One scene an animation frame, so
// the page keeps answering between them (page_options.h bounds the scenes and samples).
// The report goes to the console ("game: cost {json}") and to globalThis.gameReport.cost;
// while it is measured, globalThis.gameReport.costProgress says how far ({measured, of}).
#include <cstddef>
#include <sstream>
#include <string>

#include "app/platform.h"
#include "backend/sdl/window.h"
#include "engine/audio_out.h"
#include "engine/draw_list.h"
#include "web/page_options.h"

namespace app {

class FrameCostRun {
 public:
  /// Runs are made on `platform` with `audio`, one for each scene; `window` draws them. All
  /// four outlive the measuring.
  FrameCostRun(const PageOptions& page, const Platform& platform, engine::AudioOut* audio, engine::sdl::Window& window);

  /// Measures the next scene; once all are measured, publishes the report and returns false.
  bool next();

 private:
  void measure(const std::string& name);
  void failed(const std::string& name, const std::string& why);

  const PageOptions& page_;
  Platform returning_;
  engine::AudioOut* audio_;
  engine::sdl::Window& window_;
  engine::DrawList list_;
  std::ostringstream plans_;
  std::size_t measured_ = 0;
};

}  // namespace app
