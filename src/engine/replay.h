#pragma once
// Replays: scripted pointer input, one command per line ("#" starts a comment). Points are
// world coordinates, converted to window pixels through the main camera when their frame
// comes; "@Path" stands for the centre of that object's contact area (else its position).
//
//   wait N                 N frames without input
//   press X Y              the pointer goes down (one frame)
//   move X Y               the pointer moves (one frame)
//   release X Y            the pointer goes up (one frame)
//   tap X Y                press, and release in the next frame
//   drag X1 Y1 X2 Y2 N     press at 1, N frames of moves in equal steps, release at 2
//   back                   the back key goes down (one frame)
//   gate                   a grown-up passes the open grown-ups' gate: taps on the keys of
//                          the code it asks for (nothing when no gate is open)
//   dump FILE              writes the world's dump before the next frame
// docs/replay-format.md has the details.
#include <functional>
#include <string>
#include <vector>

#include "engine/input_events.h"
#include "engine/math.h"

namespace engine {

class World;

struct ReplayPoint {
  Vec2 world{};
  std::string path;  ///< non-empty: "@Path" given
};

struct ReplayCommand {
  enum class Kind { Wait, Press, Move, Release, Tap, Drag, Back, Dump, Gate } kind = Kind::Wait;
  int frames = 0;
  ReplayPoint a, b;
  std::string file;
  int line = 0;
};

/// Parses a replay. On failure returns false and sets `error` to "line N: problem".
bool parseReplay(const std::string& text, std::vector<ReplayCommand>& out, std::string& error);

/// The committed replays are one or two KiB; a file over this is not a replay.
inline constexpr std::size_t kMaxReplayBytes = 1 << 20;

/// Feeds a replay into a world, one frame at a time: call beforeFrame() before each step.
class ReplayPlayer {
 public:
  ReplayPlayer(World& world, std::vector<ReplayCommand> commands);
  /// Queues this frame's input; runs dumps that come before it. Returns false once the
  /// replay has ended (nothing queued).
  bool beforeFrame();
  bool done() const;
  /// Where "dump FILE" writes (relative files are taken from the caller's folder).
  std::function<void(const std::string& file)> onDump;
  /// Where the frame's input goes, when set, instead of the world's input queue: each event
  /// in window pixels with the world point it was aimed at (the back key's is (0, 0)).
  std::function<void(const InputEvent& event, Vec2 world)> onInput;
  /// Frames the whole replay takes ("gate" counted as none: its taps depend on the code).
  static long long frameCount(const std::vector<ReplayCommand>& commands);

 private:
  /// Starts command `c`: aims its object points (taps and drags, once) and counts its frames.
  void start(const ReplayCommand& c);
  void queue(InputEvent::Kind kind, const ReplayPoint& point, int line);
  /// "gate": the open gate's taps go in next, in place of the command.
  void passGate(int line);
  bool resolve(const ReplayPoint& p, int line, Vec2& screen);
  /// Turns an "@Path" point into the world point it stands for now.
  bool aim(ReplayPoint& p, int line);

  World& world_;
  std::vector<ReplayCommand> commands_;
  std::size_t index_ = 0;      ///< next command
  ReplayPoint a_, b_;          ///< the current command's points, aimed where that is done once
  long long frame_ = 0, frames_ = 0;  ///< frame of the current command, and how many it has
};

}  // namespace engine
