#pragma once
// The bot's gestures handed to a finger outside the program instead of being queued by the
// bot itself: a page's test takes each step (in world coordinates), says it is making it and
// makes it with a real touch through the browser and the window's touch input; the game sees
// nothing but that finger.
//
// One step a frame, in the frames the replay gives it: a tap is a down, then an up in the
// next frame; a drag a down, one move a frame, an up. While a step is out the game stands
// still (no game step, no time passes) until it is made and its event has come through the
// window's input, so every step lands in the frame the replay gives it, as the bot's own
// input does. Input the bot did not hand out (another finger, a key) runs a frame at once
// while the game stands, without the replay's next frame.
#include <string>
#include <vector>

#include "engine/input_events.h"
#include "engine/math.h"

namespace app {

class FingerHandOut {
 public:
  enum class Kind { Down, Move, Up, Back };
  struct Step {
    long long seq = 0;     ///< 1, 2, ... in the order handed out
    Kind kind = Kind::Down;
    engine::Vec2 world{};  ///< where the finger goes (the back key: (0, 0))
    engine::Vec2 screen{}; ///< the same point in window pixels when it was handed out
  };

  /// Takes what the replay player would queue this frame (its onInput). A frame keeps one
  /// step: a down or an up before a move (the move that comes with them only places the
  /// pointer); a move while no finger is down is a hover, which a finger cannot make.
  void take(const engine::InputEvent& event, engine::Vec2 world);
  /// The frame's input has all been taken: its step, if it has one, is out from now on.
  void endFrame();

  /// The step out, if any (for the page's test).
  const Step* out() const { return out_ ? &step_ : nullptr; }
  /// The finger has made step `seq`; `brings` is false for a move that left the finger in the
  /// pixel it was in (a touch screen reports nothing then). Another number is ignored.
  void made(long long seq, bool brings);
  /// Whether the step out has been made and its event, if it brings one, is among `inbox` (a
  /// browser may hand a touch on after it has told the finger it is done).
  bool ready(const std::vector<engine::InputEvent>& inbox) const;
  /// The frame of the made step runs with `events`: notes how far from where it was sent its
  /// event arrived; the step is done.
  void arrived(const std::vector<engine::InputEvent>& events);
  /// A frame ran for input the bot did not hand out.
  void foreignFrame() { ++foreignFrames_; }

  /// What the finger did so far, as JSON: the step out (or null), the steps made, the moves
  /// that brought no event, the largest distance in window pixels between where a step was
  /// sent and where its event arrived, and the frames run for input not handed out.
  std::string reportJson() const;

  static const char* name(Kind kind);

 private:
  bool fingerDown_ = false;  ///< after the steps handed out so far
  bool frameHas_ = false;    ///< the frame being taken has a step
  Step frame_;
  bool out_ = false, made_ = false, brings_ = true;
  Step step_;
  long long nextSeq_ = 1, madeSteps_ = 0, stillMoves_ = 0, foreignFrames_ = 0;
  float worstPixels_ = 0;
};

}  // namespace app
