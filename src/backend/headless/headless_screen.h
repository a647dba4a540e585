#pragma once
// The headless window (engine/screen.h): a fixed size, no input, never minimised. It draws
// only when a screenshot asks for a frame (into memory, with SDL's software renderer; made
// on the first drawing, so a run without screenshots starts none), and paces its frames at
// 60 a second when asked (--realtime), else runs them as fast as they come.
#include <chrono>
#include <memory>
#include <string>

#include "engine/screen.h"

namespace engine::sdl {
class OffscreenRenderer;
}

namespace engine::headless {

class HeadlessScreen : public Screen {
 public:
  HeadlessScreen(int width, int height, std::string contentDir, bool realtime);
  ~HeadlessScreen() override;

  std::vector<InputEvent> pollEvents() override { return {}; }
  bool minimised() const override { return false; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  float pixelsPerPoint() const override { return 1; }
  bool showsFrames() const override { return false; }
  void draw(const DrawList& list, const Images& images) override;
  bool saveScreenshot(const std::string& pngPath) override;
  void present() override;

 private:
  int width_, height_;
  std::string contentDir_;
  bool realtime_;
  std::unique_ptr<sdl::OffscreenRenderer> painter_;
  std::chrono::steady_clock::time_point next_{};  ///< when the next frame is due (--realtime)
};

}  // namespace engine::headless
