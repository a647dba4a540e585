#pragma once
// Turns SDL events into the engine's input events. Kept apart from the window so it can
// be driven with made-up events.
//
// Mouse and touch are one pointer: the left mouse button or the first finger, whichever
// comes first, owns it until it is released; other fingers and buttons are ignored
// meanwhile. SDL's synthetic events (mouse-from-touch, touch-from-mouse) are ignored so a
// tap is not reported twice. Moves are reported only while the pointer is down.
// Coordinates are output (drawable) pixels, origin upper left.
#include <SDL2/SDL.h>

#include <vector>

#include "engine/input_events.h"

namespace engine::sdl {

class InputTranslator {
 public:
  /// Window size in SDL's window units and drawable size in pixels (they differ on
  /// high-DPI screens); mouse coordinates are scaled from the first to the second.
  void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  /// Appends what `event` means to `out`; at most one Quit per `out`.
  void translate(const SDL_Event& event, std::vector<InputEvent>& out);

  /// True between the window being minimised (or the app sent to the background) and
  /// restored.
  bool minimised() const { return minimised_; }
  bool pointerDown() const { return owner_ != Owner::None; }

 private:
  enum class Owner { None, Mouse, Finger };
  void press(float x, float y, std::vector<InputEvent>& out);
  void move(float x, float y, std::vector<InputEvent>& out);
  void release(float x, float y, std::vector<InputEvent>& out);
  /// Ends a press that will not see its release (focus lost, minimised).
  void cancel(std::vector<InputEvent>& out);
  void quit(std::vector<InputEvent>& out);

  Owner owner_ = Owner::None;
  SDL_TouchID touch_ = 0;
  SDL_FingerID finger_ = 0;
  float lastX_ = 0, lastY_ = 0;
  bool minimised_ = false;
  int windowWidth_ = 1, windowHeight_ = 1;
  int drawableWidth_ = 1, drawableHeight_ = 1;
};

}  // namespace engine::sdl
