/*
 * Turns a stream of SDL events into pointer, back-key and quit events, appended to the caller's
 * list in the order they arrive. A button or finger press takes ownership of the single pointer,
 * and later motions and releases count only when they come from that same owner. Both kinds of
 * position end up in drawable pixels, so setSizes() has to run again whenever the window changes
 * size. Each press and move also stores its position, which lets a press be ended when no release
 * will come.
 */
#include "backend/sdl/input_translator.h"

#include <algorithm>

namespace engine::sdl {

// At least 1 for each size, so the divisions in translate() stay defined when a window reports
// zero.
void InputTranslator::setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  drawableWidth_ = std::max(drawableWidth, 1);
  drawableHeight_ = std::max(drawableHeight, 1);
}

void InputTranslator::press(float x, float y, std::vector<InputEvent>& out) {
  lastX_ = x;
  lastY_ = y;
  out.push_back({InputEvent::Kind::PointerDown, x, y});
}

void InputTranslator::move(float x, float y, std::vector<InputEvent>& out) {
  lastX_ = x;
  lastY_ = y;
  out.push_back({InputEvent::Kind::PointerMove, x, y});
}

void InputTranslator::release(float x, float y, std::vector<InputEvent>& out) {
  owner_ = Owner::None;
  lastX_ = x;
  lastY_ = y;
  out.push_back({InputEvent::Kind::PointerUp, x, y});
}

// Does nothing without an owner, so several interruptions in a row (focus lost, then minimised)
// give one PointerUp, at the last known position.
void InputTranslator::cancel(std::vector<InputEvent>& out) {
  if (owner_ != Owner::None) release(lastX_, lastY_, out);
}

// Closing the last window makes SDL send both a close event and SDL_QUIT, often in one batch.
void InputTranslator::quit(std::vector<InputEvent>& out) {
  for (const InputEvent& e : out)
    if (e.kind == InputEvent::Kind::Quit) return;
  out.push_back({InputEvent::Kind::Quit, 0, 0});
}

void InputTranslator::translate(const SDL_Event& event, std::vector<InputEvent>& out) {
  // With a window 800 wide and a drawable 1600 wide the factor is 2, so mouse x 100 becomes 200.
  // Finger positions run from 0 to 1 and are multiplied by the drawable size directly: 0.25
  // becomes 400.
  const float mouseX = static_cast<float>(drawableWidth_) / windowWidth_;
  const float mouseY = static_cast<float>(drawableHeight_) / windowHeight_;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (owner_ != Owner::None) break;
      owner_ = Owner::Mouse;
      press(event.button.x * mouseX, event.button.y * mouseY, out);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || owner_ != Owner::Mouse) break;
      move(event.motion.x * mouseX, event.motion.y * mouseY, out);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (owner_ != Owner::Mouse) break;
      release(event.button.x * mouseX, event.button.y * mouseY, out);
      break;
    case SDL_FINGERDOWN:
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || owner_ != Owner::None) break;
      owner_ = Owner::Finger;
      touch_ = event.tfinger.touchId;
      finger_ = event.tfinger.fingerId;
      press(event.tfinger.x * drawableWidth_, event.tfinger.y * drawableHeight_, out);
      break;
    case SDL_FINGERMOTION:
      // Finger ids are told apart per touch device, so both ids must match.
      if (owner_ != Owner::Finger || event.tfinger.touchId != touch_ || event.tfinger.fingerId != finger_) break;
      move(event.tfinger.x * drawableWidth_, event.tfinger.y * drawableHeight_, out);
      break;
    case SDL_FINGERUP:
      if (owner_ != Owner::Finger || event.tfinger.touchId != touch_ || event.tfinger.fingerId != finger_) break;
      release(event.tfinger.x * drawableWidth_, event.tfinger.y * drawableHeight_, out);
      break;
    case SDL_KEYDOWN:
      // Holding the key down yields a single BackKey.
      if (event.key.repeat) break;
      if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE || event.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
        out.push_back({InputEvent::Kind::BackKey, 0, 0});
      break;
    case SDL_QUIT:
      quit(out);
      break;
    case SDL_APP_DIDENTERBACKGROUND:
      minimised_ = true;
      cancel(out);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      minimised_ = false;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit(out);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          cancel(out);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The window may still be visible, so minimised_ stays as it is.
          cancel(out);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace engine::sdl
