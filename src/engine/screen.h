#pragma once
// The window a run's frames take input from and draw into: the SDL window
// (backend/sdl/window.h) or the headless one (backend/headless/headless_screen.h), which
// takes no input and draws only for a screenshot.
//
// A frame: pollEvents() -> draw() -> optionally saveScreenshot() -> present(). Frame
// thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/input_events.h"

namespace engine {

class Screen {
 public:
  /// Pixels of downloaded images, by id; null when the id is unknown.
  using Images = std::function<const RuntimeImage*(std::uint64_t id)>;

  virtual ~Screen() = default;
  /// Everything that happened since the last call, in order.
  virtual std::vector<InputEvent> pollEvents() = 0;
  /// True between minimise and restore (the sound pauses then).
  virtual bool minimised() const = 0;
  /// The drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// Drawable pixels per window point (a density-independent pixel on a phone).
  virtual float pixelsPerPoint() const = 0;
  /// Whether what is drawn is shown: false where only a screenshot needs a frame drawn (the
  /// frames then draw just before one).
  virtual bool showsFrames() const = 0;
  /// Clears with the camera background and draws the items.
  virtual void draw(const DrawList& list, const Images& images) = 0;
  /// Writes the frame just drawn (before present()) as an opaque PNG; false when it cannot.
  virtual bool saveScreenshot(const std::string& pngPath) = 0;
  /// Shows the frame, paced as the screen paces its frames.
  virtual void present() = 0;
};

}  // namespace engine
