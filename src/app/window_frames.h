#pragma once
// The frames of a run, one at a time, in a window (engine/screen.h): the SDL one or the
// headless one. The desktop's loop (frame_run.h) calls frame() again and again (the window
// holds it to 60 per second; the headless one runs as fast as it can, or at 60 per second
// with --realtime), a page calls it from the browser's animation frames. A frame: the ads'
// time, the window's input (only the interstitial's close button while one covers the game),
// the sound pause while minimised or covered, the replay feed, (headless) a bounded wait for
// the network, fixed game steps of 1/60 s, then the drawing, the screenshots due and the
// show; the frame's time goes to --frame-times (FrameDriver::frameTimes). A window that shows
// no frames (the headless one) is drawn only for a screenshot.
//
// A headless run (Options::headless) without --frames ends after its one frame, or when its
// replay ends, or (the bot) after an hour of game time at most; before each step it gives the
// downloads in flight up to --net-wait-ms to answer, so its frames are the same on any
// machine. A window run without --frames runs until the game, the player or the replay ends it.
//
// Held upright (the window taller than wide) the game waits for the screen to be turned: the
// turn picture (turn_picture.h) covers it, the game is stopped (time scale 0, sound paused)
// and no game step runs nor input reaches it; turned back, the stop state it had is given
// back as it was (a dialog's stop stays), and the game goes on from the very frame it left.
// A headless window is never turned: its size is the picture's.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "app/options.h"
#include "app/runtime.h"
#include "engine/draw_list.h"
#include "engine/screen.h"

namespace app {

class WindowFrames {
 public:
  /// `openSound` (none for a headless run) runs before the second frame: the first is on
  /// screen by then, and opening a sound device must not delay it. A --replay is loaded
  /// into `driver` before.
  WindowFrames(const Options& options, Runtime& rt, FrameDriver& driver, engine::Screen& window,
               std::function<void()> openSound = nullptr);

  /// Runs `steps` game steps (at least one; a page that fell behind catches up with more),
  /// then draws and shows the result once. Fewer while the bot's finger has a step to make
  /// (FrameDriver::handOutGestures): none after it, and a frame that ran none draws and shows
  /// nothing. False once the run is over: --frames reached, the replay ended, the game or the
  /// device quit, the bot finished, or a failure (see FrameDriver::failure()); nothing is
  /// drawn then.
  bool frame(int steps = 1);

  /// Draws the current state without a step (a screenshot taken when a scene is left, or of
  /// a frame of a window that shows none).
  void drawNow();

  /// Runs after each frame's drawing, before its screenshots and its show (the desktop makes
  /// the next scenes' pictures there).
  void setAfterDraw(std::function<void()> afterDraw) { afterDraw_ = std::move(afterDraw); }

  /// Input from outside the window (a page's history back, its system back button), taken
  /// with the window's own in the next frame and by the same rules (none while upright, the
  /// interstitial's while it covers the view).
  void takeInput(const engine::InputEvent& e) { inbox_.push_back(e); }

  /// The page is hidden (or shown again): the sound pauses at once, as while minimised.
  void setHidden(bool hidden);

  /// Milliseconds the last frame spent in its game steps, input and test ads included
  /// (read-only; for measurements of where a frame's time went).
  double lastStepsMs() const { return lastStepsMs_; }

  /// The last frame that ran (the --screenshot frames are counted against it).
  long long lastFrame() const { return lastFrame_; }

  /// Whether the turn picture shows (the window is taller than wide).
  bool upright() const { return upright_; }

 private:
  enum class Step { Ran, Held, Over };
  /// One step: Over when the run is over before it, Held while the game waits for the
  /// finger the bot hands its input to (FrameDriver::handOutGestures).
  Step step();
  /// Pauses the sound while minimised, hidden or covered, and lets it go on after.
  void updateSoundPause();
  /// Holds the game stop while the window stands upright, lets it go once turned back.
  void followShape();

  const Options& o_;
  Runtime& rt_;
  FrameDriver& driver_;
  engine::Screen& window_;
  long long frameLimit_;  ///< the last frame that may run; -1: no limit
  int netWaitMs_;         ///< before a step, the longest wait for downloads in flight
  bool turns_;            ///< the window can stand upright (not the headless one)
  std::function<void()> openSound_;
  std::function<void()> afterDraw_;
  engine::DrawList list_;
  std::vector<engine::InputEvent> inbox_;  ///< the window's input not yet given to a frame
  long long frame_ = 0, lastFrame_ = 0;
  bool minimised_ = false, hidden_ = false, covered_ = false, paused_ = false, over_ = false;
  /// The turn picture's name among the holders of the game stop (World::holdGameStop).
  static constexpr const char* kUprightHolder = "upright picture";
  bool upright_ = false;       ///< the turn picture shows, the game stop held
  long long uprightFrames_ = 0;  ///< frames the turn picture has shown
  double lastStepsMs_ = 0;
};

}  // namespace app
