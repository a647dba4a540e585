#pragma once
// A bot that plays by the next-step hint alone, as a child who cannot read would: it looks
// only at what each frame shows (the world's draw list), waits until the hint's glow is
// drawn, watches the hint's hand for one round of its movement, and then does with the
// pointer what the hand showed: a tap on the middle of the glow when the hand only pressed
// there, or a drag from the middle of the glow to where the hand carried it. It reads no
// scene file, replay, object or field: the only things it knows are the two pictures the
// hint draws (their image paths) and where the frame draws them.
//
// It stops (problem() says why) where the hint does not say enough to act: no glow for
// `patienceSeconds` on end, a glow without its hand, or the same hint coming back after
// it has been followed `maxSameActions` times in a row (what it showed changed nothing).
//
// Timing: one call of beforeFrame() a frame, before World::step; watching and the patience
// count frames of the world's frame duration, so a stopped game (a dialog) still counts.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw_list.h"
#include "engine/input_events.h"
#include "engine/math.h"

namespace engine {
class World;
}

namespace engine::headless {

class HintFollower {
 public:
  struct Looks {
    std::string glow;  ///< image path of the glow around the object to use
    std::string hand;  ///< image path of the hand that presses it or carries it
  };
  explicit HintFollower(Looks looks) : looks_(std::move(looks)) {}

  float patienceSeconds = 120;  ///< longest wait for the next glow
  int maxSameActions = 3;       ///< the same action done this often, the same hint is a dead end
  int dragFrames = 40;          ///< frames of pointer moves in a drag
  /// Says where the bot is for the stop message (the scene, the hint's step); the bot itself
  /// never acts on it.
  std::function<std::string()> whereNow;
  /// Called as it acts, before the action's first input goes in (the world still shows the
  /// hint it follows), with what it does: "a tap at (640, 300)", "a drag from ... to ...".
  std::function<void(const std::string& what)> onAction;

  /// Looks at the world's picture and queues this frame's pointer input, if any. Does
  /// nothing once it has stopped.
  void beforeFrame(World& world);
  /// A new scene: what was seen before counts no more.
  void restart();
  /// Why the bot stopped ("" while it plays on).
  const std::string& problem() const { return problem_; }
  /// Taps and drags done so far, in all scenes.
  int actions() const { return actions_; }

  /// What one round of watching showed: the glow's middle, and for a drag where the hand
  /// carried it (window pixels). Exposed for tests.
  struct Reading {
    bool drag = false;
    Vec2 from{}, to{};
  };
  /// Reads a round of hand positions (window pixels, oldest first) seen with the glow at
  /// `glow`: a drag when the hand went farther than `still` pixels from where it started.
  static Reading read(Vec2 glow, const std::vector<Vec2>& hand, float still);

 private:
  enum class Phase { Waiting, Watching, Acting };
  struct Seen {
    bool glow = false, hand = false;
    Vec2 glowAt{}, handAt{};
  };
  Seen look(World& world);
  void act(World& world, const Reading& r);
  void stop(const std::string& what);

  Looks looks_;
  DrawList list_;
  Phase phase_ = Phase::Waiting;
  long long waited_ = 0;   ///< frames without a glow
  long long watched_ = 0;  ///< frames of the glow being watched
  Vec2 glowAt_{};
  std::vector<Vec2> handSeen_;
  std::vector<InputEvent> pending_;  ///< the action's pointer events, one a frame
  std::size_t nextEvent_ = 0;
  Reading last_;
  int same_ = 0;
  int actions_ = 0;
  std::string problem_;
};

}  // namespace engine::headless
