/*
 * Draws into an in-memory painter that the first draw() creates and saveScreenshot() reads, so
 * saving before any draw() returns false.
 */
#include "backend/headless/headless_screen.h"

#include <thread>
#include <utility>

#include "backend/sdl/offscreen_renderer.h"

namespace engine::headless {

HeadlessScreen::HeadlessScreen(int width, int height, std::string contentDir, bool realtime)
    : width_(width), height_(height), contentDir_(std::move(contentDir)), realtime_(realtime) {}

// Defined here, where OffscreenRenderer is a complete type: unique_ptr cannot delete the header's
// forward declaration.
HeadlessScreen::~HeadlessScreen() = default;

void HeadlessScreen::draw(const DrawList& list, const Images& images) {
  if (!painter_) painter_ = std::make_unique<sdl::OffscreenRenderer>(width_, height_, contentDir_);
  painter_->draw(list, images);
}

bool HeadlessScreen::saveScreenshot(const std::string& pngPath) { return painter_ && painter_->savePng(pngPath); }

void HeadlessScreen::present() {
  if (!realtime_) return;
  if (next_ == std::chrono::steady_clock::time_point{}) next_ = std::chrono::steady_clock::now();
  // Counts from the last due time, not from now, so oversleeping never adds up; after a 50 ms
  // stall, the next frames skip sleeping until caught up.
  next_ += std::chrono::microseconds(16667);
  std::this_thread::sleep_until(next_);
}

}  // namespace engine::headless
