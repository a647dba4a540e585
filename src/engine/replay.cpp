/*
 * Turns replay text into a list of commands, then plays that list into a world one frame at a
 * time. The parser checks every line's shape up front, while object names and the camera are only
 * looked up during play, where a failed lookup is logged and play goes on. The player keeps an
 * index one past the running command and a frame counter within it. Each call before a frame
 * starts commands until one has a frame to spend, then aims that frame's points, converts them to
 * pixels and hands the events to the callback or the world's queue.
 */
#include "engine/replay.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

// The digit check alone lets through 999999999; this lower cap also keeps a drag's frames + 2 well
// inside an int.
constexpr int kMaxWait = 10'000'000;  // frames; far beyond any real replay

// The whole token must be used up, so "12px" fails, and the finite check turns away "nan", "inf"
// and overflows such as "1e99".
bool number(const std::string& tok, float& out) {
  if (tok.empty()) return false;
  char* end = nullptr;
  out = std::strtof(tok.c_str(), &end);
  return end == tok.c_str() + tok.size() && std::isfinite(out);
}

// Digits only, so a sign is refused. Nine digits reach 999999999 at most, which fits a 32-bit int,
// so stoi cannot throw.
bool count(const std::string& tok, int& out) {
  if (tok.empty() || tok.size() > 9) return false;
  for (char c : tok)
    if (c < '0' || c > '9') return false;
  out = std::stoi(tok);
  return true;
}

}  // namespace

// On failure `out` still holds the commands of the lines before the bad one. Text with nothing but
// blanks and comments succeeds with an empty list.
bool parseReplay(const std::string& text, std::vector<ReplayCommand>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Cut before splitting, so a comment may follow a command on its line; a path or file name
    // therefore cannot contain "#".
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream ls(raw);
    std::vector<std::string> tok;
    for (std::string t; ls >> t;) tok.push_back(t);
    if (tok.empty()) continue;
    ReplayCommand c;
    c.line = lineNo;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    // Reads a point at tok[i]: either "@Path" (one token) or "X Y" (two tokens).
    auto point = [&](std::size_t& i, ReplayPoint& p) {
      // Moves `i` past what it read, so the caller can tell leftover tokens from a complete
      // command.
      if (i < tok.size() && !tok[i].empty() && tok[i][0] == '@') {
        p.path = tok[i].substr(1);
        ++i;
        return !p.path.empty();
      }
      if (i + 1 >= tok.size()) return false;
      if (!number(tok[i], p.world.x) || !number(tok[i + 1], p.world.y)) return false;
      i += 2;
      return true;
    };
    const std::string& cmd = tok[0];
    std::size_t i = 1;
    if (cmd == "wait") {
      c.kind = ReplayCommand::Kind::Wait;
      if (tok.size() != 2 || !count(tok[1], c.frames) || c.frames > kMaxWait) return fail("wait takes a frame count");
    } else if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "tap") {
      c.kind = cmd == "press"   ? ReplayCommand::Kind::Press
               : cmd == "move"  ? ReplayCommand::Kind::Move
               : cmd == "release" ? ReplayCommand::Kind::Release
                                  : ReplayCommand::Kind::Tap;
      if (!point(i, c.a) || i != tok.size()) return fail(cmd + " takes X Y or @Path");
    } else if (cmd == "drag") {
      c.kind = ReplayCommand::Kind::Drag;
      // The order matters: both points must advance `i` before the count is looked for. "drag @A 3
      // 4 10" has 5 tokens and `i` goes 1, 2, 4, leaving exactly the count at 4.
      if (!point(i, c.a) || !point(i, c.b) || i + 1 != tok.size() || !count(tok[i], c.frames) || c.frames < 1 ||
          c.frames > kMaxWait)
        return fail("drag takes two points (X Y or @Path) and a frame count of at least 1");
    } else if (cmd == "gate") {
      c.kind = ReplayCommand::Kind::Gate;
      if (tok.size() != 1) return fail("gate takes nothing");
    } else if (cmd == "back") {
      c.kind = ReplayCommand::Kind::Back;
      if (tok.size() != 1) return fail("back takes nothing");
    } else if (cmd == "dump") {
      c.kind = ReplayCommand::Kind::Dump;
      if (tok.size() != 2) return fail("dump takes a file name");
      c.file = tok[1];
    } else {
      return fail("unknown command \"" + cmd + "\"");
    }
    out.push_back(std::move(c));
  }
  return true;
}

// These numbers must match the ones start() gives. A tap or drag that play skips because its
// object is missing is still counted here.
long long ReplayPlayer::frameCount(const std::vector<ReplayCommand>& commands) {
  long long n = 0;
  for (auto& c : commands) {
    switch (c.kind) {
      case ReplayCommand::Kind::Wait: n += c.frames; break;
      case ReplayCommand::Kind::Tap: n += 2; break;
      case ReplayCommand::Kind::Drag: n += c.frames + 2; break;
      case ReplayCommand::Kind::Dump:
      case ReplayCommand::Kind::Gate: break;
      default: n += 1; break;
    }
  }
  return n;
}

ReplayPlayer::ReplayPlayer(World& world, std::vector<ReplayCommand> commands)
    : world_(world), commands_(std::move(commands)) {}

// The index moves on when a command starts, so the last command is over only when its frames are
// used up too. A trailing dump keeps this false until beforeFrame() has run it.
bool ReplayPlayer::done() const { return index_ >= commands_.size() && frame_ >= frames_; }

// A command left with 0 frames ("wait 0", or a failed aim) makes the loop in beforeFrame() go
// straight on to the next one.
void ReplayPlayer::start(const ReplayCommand& c) {
  frame_ = 0;
  frames_ = 0;
  a_ = c.a;
  b_ = c.b;
  switch (c.kind) {
    case ReplayCommand::Kind::Wait: frames_ = c.frames; break;
    case ReplayCommand::Kind::Press:
    case ReplayCommand::Kind::Move:
    case ReplayCommand::Kind::Release:
    case ReplayCommand::Kind::Back: frames_ = 1; break;
    // The release goes where the press went, even if the object has moved or gone since.
    case ReplayCommand::Kind::Tap: frames_ = aim(a_, c.line) ? 2 : 0; break;
    // Object points are taken once, when the drag starts: the dragged object itself moves.
    case ReplayCommand::Kind::Drag: frames_ = aim(a_, c.line) && aim(b_, c.line) ? c.frames + 2 : 0; break;
    case ReplayCommand::Kind::Dump:
    case ReplayCommand::Kind::Gate: break;
  }
}

// Aims a copy, so an "@Path" of a press, move or release is looked up again at each call. Tap and
// drag points arrive with an empty path and pass through unchanged. When aiming fails no event
// goes out, but the frame is still spent.
void ReplayPlayer::queue(InputEvent::Kind kind, const ReplayPoint& point, int line) {
  ReplayPoint p = point;
  Vec2 s;
  if (!aim(p, line) || !resolve(p, line, s)) return;
  const InputEvent event{kind, s.x, s.y};
  if (onInput) {
    onInput(event, p.world);
  } else {
    world_.queueInput(event);
  }
}

// Clearing the path is what freezes the point: a later call sees no path and returns at once with
// the same world position.
bool ReplayPlayer::aim(ReplayPoint& p, int line) {
  if (p.path.empty()) return true;
  Object* o = world_.findPath(p.path);
  if (!o) o = world_.find(p.path).get();
  if (!o) {
    logEngine("replay line " + std::to_string(line) + ": no object \"" + p.path + "\"; command skipped");
    return false;
  }
  Vec3 pos = o->position();
  p.world = {pos.x, pos.y};
  if (Collider* c = o->find<Collider>()) p.world = c->worldCentre();
  p.path.clear();
  return true;
}

bool ReplayPlayer::resolve(const ReplayPoint& point, int line, Vec2& screen) {
  ReplayPoint p = point;
  if (!aim(p, line)) return false;
  if (!world_.mainCamera()) {
    logEngine("replay line " + std::to_string(line) + ": no main camera to aim through; command skipped");
    return false;
  }
  screen = world_.worldToScreen({p.world.x, p.world.y, 0});
  return true;
}

// beforeFrame() has already moved the index past the gate command, so inserting at the index makes
// the taps the very next commands. They take the gate's line number so that log messages point
// into the replay and not into the generated text.
void ReplayPlayer::passGate(int line) {
  std::vector<ReplayCommand> taps;
  std::string err;
  if (!parseReplay(world_.linkGate().replayToPass(), taps, err) || taps.empty()) {
    logEngine("replay line " + std::to_string(line) + ": no grown-ups' gate is open; command skipped");
    return;
  }
  for (auto& t : taps) t.line = line;
  commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(index_), taps.begin(), taps.end());
}

bool ReplayPlayer::beforeFrame() {
  // Dumps, gates and commands without frames are worked through here without using up a frame.
  // Dumps at the very end run in the call that returns false.
  while (frame_ >= frames_) {
    if (index_ >= commands_.size()) return false;
    const ReplayCommand& c = commands_[index_++];
    if (c.kind == ReplayCommand::Kind::Dump) {
      if (onDump) onDump(c.file);
      continue;
    }
    if (c.kind == ReplayCommand::Kind::Gate) {
      passGate(c.line);  // inserts into commands_: c is not used after this
      continue;
    }
    start(c);
  }
  // Each frame's input is worked out when its frame comes: a long wait or drag costs nothing
  // until then.
  const ReplayCommand& c = commands_[index_ - 1];
  // Counts from 0: a tap has k 0 and 1, a drag of N frames has k 0 to N + 1.
  const int k = frame_++;
  using Kind = InputEvent::Kind;
  switch (c.kind) {
    case ReplayCommand::Kind::Wait:
    case ReplayCommand::Kind::Dump:
    case ReplayCommand::Kind::Gate: break;
    case ReplayCommand::Kind::Press:
      queue(Kind::PointerMove, a_, c.line);
      queue(Kind::PointerDown, a_, c.line);
      break;
    case ReplayCommand::Kind::Move: queue(Kind::PointerMove, a_, c.line); break;
    case ReplayCommand::Kind::Release:
      queue(Kind::PointerMove, a_, c.line);
      queue(Kind::PointerUp, a_, c.line);
      break;
    case ReplayCommand::Kind::Tap:
      // Both frames use the same world point, but each converts it through the camera as it stands
      // in that frame.
      if (k == 0) {
        queue(Kind::PointerMove, a_, c.line);
        queue(Kind::PointerDown, a_, c.line);
      } else {
        queue(Kind::PointerUp, a_, c.line);
      }
      break;
    case ReplayCommand::Kind::Drag:
      if (k == 0) {
        queue(Kind::PointerMove, a_, c.line);
        queue(Kind::PointerDown, a_, c.line);
      } else if (k <= c.frames) {
        // The parser refuses drags under 1 frame, so this cannot divide by zero. From x 0 to 8 in
        // 4 frames: press at 0, moves at 2, 4, 6 and 8, then release at 8 in the sixth frame.
        const float t = float(k) / float(c.frames);
        ReplayPoint p;
        p.world = {a_.world.x + (b_.world.x - a_.world.x) * t, a_.world.y + (b_.world.y - a_.world.y) * t};
        queue(Kind::PointerMove, p, c.line);
      } else {
        queue(Kind::PointerMove, b_, c.line);
        queue(Kind::PointerUp, b_, c.line);
      }
      break;
    case ReplayCommand::Kind::Back:
      // The back key has no point, so it bypasses queue() and works without a camera.
      if (onInput) {
        onInput({Kind::BackKey, 0, 0}, {});
      } else {
        world_.queueInput({Kind::BackKey, 0, 0});
      }
      break;
  }
  return true;
}

}  // namespace engine
