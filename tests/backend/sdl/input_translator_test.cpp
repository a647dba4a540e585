// SDL events in, the engine's input events out: one pointer for mouse and touch, keys,
// quitting and minimising.
#include "backend/sdl/input_translator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::InputEvent;
using engine::sdl::InputTranslator;
using Kind = InputEvent::Kind;

// The defaults describe a real mouse's left button; SDL_TOUCH_MOUSEID in `which` marks mouse
// events that SDL makes from touches. x and y are window units, half the drawable pixels in these
// tests.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// x and y are fractions of the window from 0 to 1, unlike the mouse's units. The default touch id
// stands for a real touch device, while SDL_MOUSE_TOUCHID marks touches that SDL makes from the
// mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(SDL_Scancode scancode, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = scancode;
  e.key.repeat = repeat;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The names are indexed by InputEvent::Kind, and the coordinate check needs the three pointer
// kinds to come first, so reordering that enum breaks both. Coordinates are truncated to whole
// numbers, and a space follows each event, even the last.
std::string describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) {
    const char* names[] = {"down", "move", "up", "back", "quit"};
    s += names[static_cast<int>(e.kind)];
    if (e.kind <= Kind::PointerUp) s += "(" + std::to_string(int(e.x)) + "," + std::to_string(int(e.y)) + ")";
    s += " ";
  }
  return s;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { input.setSizes(640, 384, 1280, 768); }  // a high-DPI screen
  // Each call collects into a new list, but `input` keeps its state, so a press left open in one
  // call carries over into the next one within the same test.
  std::string run(std::initializer_list<SDL_Event> events) {
    std::vector<InputEvent> out;
    for (const SDL_Event& e : events) input.translate(e, out);
    return describe(out);
  }
  InputTranslator input;
};

TEST_F(InputTest, MouseDragIsReportedInDrawablePixels) {
  EXPECT_EQ(run({mouseMotion(10, 10),  // hover: no pointer down, nothing to report
                 mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), mouseMotion(110, 60),
                 mouseButton(SDL_MOUSEBUTTONUP, 120, 70), mouseMotion(130, 80)}),
            "down(200,100) move(220,120) up(240,140) ");
}

TEST_F(InputTest, OtherMouseButtonsAreIgnored) {
  EXPECT_EQ(run({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), mouseMotion(20, 20),
                 mouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT)}),
            "");
}

// Both sources name the same place: 0.5 * 1280 = 640 and 320 * 2 = 640. A synthetic event let
// through would show up as a repeated entry.
TEST_F(InputTest, TouchIsReportedOnceDespiteSdlsSyntheticMouse) {
  EXPECT_EQ(run({finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f),
                 mouseButton(SDL_MOUSEBUTTONDOWN, 320, 96, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                 finger(SDL_FINGERMOTION, 5, 0.75f, 0.5f), mouseMotion(480, 192, SDL_TOUCH_MOUSEID),
                 finger(SDL_FINGERUP, 5, 0.75f, 0.5f),
                 mouseButton(SDL_MOUSEBUTTONUP, 480, 192, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}),
            "down(640,192) move(960,384) up(960,384) ");
}

TEST_F(InputTest, SdlsTouchFromMouseIsIgnored) {
  EXPECT_EQ(run({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
                 finger(SDL_FINGERUP, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), mouseButton(SDL_MOUSEBUTTONUP, 10, 10)}),
            "down(20,20) up(20,20) ");
}

// While finger 1 holds the pointer, finger 2 and the mouse change nothing, and lifting finger 2
// does not end the press. After finger 1 lifts, a new touch by finger 2 takes over. 0.2 * 768 =
// 153.6 prints as 153.
TEST_F(InputTest, TheFirstFingerOwnsThePointer) {
  EXPECT_EQ(run({finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f),
                 finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5),
                 finger(SDL_FINGERUP, 2, 0.8f, 0.8f), finger(SDL_FINGERUP, 1, 0.2f, 0.2f),
                 finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f)}),
            "down(128,76) up(256,153) down(640,384) ");
}

TEST_F(InputTest, BackKeys) {
  EXPECT_EQ(run({key(SDL_SCANCODE_ESCAPE), key(SDL_SCANCODE_ESCAPE, 1), key(SDL_SCANCODE_AC_BACK),
                 key(SDL_SCANCODE_SPACE)}),
            "back back ");
}

// SDL can send both events for one close. The second call is a new batch, so quit is reported
// again.
TEST_F(InputTest, ClosingTheWindowQuitsOncePerBatch) {
  EXPECT_EQ(run({windowEvent(SDL_WINDOWEVENT_CLOSE), plain(SDL_QUIT)}), "quit ");
  EXPECT_EQ(run({plain(SDL_QUIT)}), "quit ");
}

// The release is reported at the last known position, without waiting for the button. Going to the
// background and returning set and clear the same flag as minimising and restoring.
TEST_F(InputTest, MinimisingEndsAPressAndIsRemembered) {
  EXPECT_FALSE(input.minimised());
  EXPECT_EQ(run({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), windowEvent(SDL_WINDOWEVENT_MINIMIZED)}),
            "down(20,40) up(20,40) ");
  EXPECT_TRUE(input.minimised());
  EXPECT_EQ(run({mouseButton(SDL_MOUSEBUTTONUP, 10, 20)}), "");  // already ended
  run({windowEvent(SDL_WINDOWEVENT_RESTORED)});
  EXPECT_FALSE(input.minimised());
  run({plain(SDL_APP_DIDENTERBACKGROUND)});
  EXPECT_TRUE(input.minimised());
  run({plain(SDL_APP_DIDENTERFOREGROUND)});
  EXPECT_FALSE(input.minimised());
}

// The release repeats the touch's last position, 640,384. The same finger's later motion gives
// nothing, as it no longer holds the pointer.
TEST_F(InputTest, LosingFocusEndsATouch) {
  EXPECT_EQ(run({finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                 finger(SDL_FINGERMOTION, 3, 0.6f, 0.6f)}),
            "down(640,384) up(640,384) ");
  EXPECT_FALSE(input.pointerDown());
}

}  // namespace
