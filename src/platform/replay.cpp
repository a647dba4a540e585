/*
 * Turns a text script into commands and plays them into the world's input queue, one frame per
 * `beforeFrame` call. `expand` converts the current command into pending frames, each a list of
 * events coded 0 for move, 1 for down, 2 for up and 3 for the back key. Object paths are looked up
 * during play, not while parsing, so they refer to the scene as it is then. A gate command splices
 * further commands into the list while it runs.
 */
#include "platform/replay.h"

#include <sstream>

#include "platform/log.h"
#include "platform/world.h"

namespace engine {
namespace {

constexpr int kMaxWait = 10'000'000;  // frames; far beyond any real replay

// The whole token must be a finite number, so "1.5x", "inf" and "nan" fail. The empty test is
// needed because `strtof` consumes nothing there, which would look like a full match.
bool number(const std::string& tok, float& out) {
  if (tok.empty()) return false;
  char* end = nullptr;
  out = std::strtof(tok.c_str(), &end);
  return end == tok.c_str() + tok.size() && std::isfinite(out);
}

bool count(const std::string& tok, int& out) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so `stoi` below cannot throw.
  // Signs are rejected by the digit test.
  if (tok.empty() || tok.size() > 9) return false;
  for (char c : tok)
    if (c < '0' || c > '9') return false;
  out = std::stoi(tok);
  return true;
}

}  // namespace

// Stops at the first bad line; `out` then still holds the commands before it, so callers must
// check the result.
bool parseReplay(const std::string& text, std::vector<ReplayCommand>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' starts a comment anywhere in the line, and tokens split at white space, so object
    // paths and file names can contain neither.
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
      // `point` moves `i` past what it read, so a remainder means surplus tokens: "tap 1 2 3" has
      // four tokens, but `i` stops at 3.
      if (!point(i, c.a) || i != tok.size()) return fail(cmd + " takes X Y or @Path");
    } else if (cmd == "drag") {
      c.kind = ReplayCommand::Kind::Drag;
      // For "drag @A 2 3 30" the first point moves `i` to 2 and the second to 4, leaving exactly
      // the frame count.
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

// Must agree with the frames `expand` makes. The total is an estimate when a gate is present,
// since its inserted commands are not counted, or when a tap or drag is skipped for lack of its
// object.
long long ReplayPlayer::frameCount(const std::vector<ReplayCommand>& commands) {
  long long n = 0;
  for (auto& c : commands) {
    switch (c.kind) {
      case ReplayCommand::Kind::Wait: n += c.frames; break;
      case ReplayCommand::Kind::Tap: n += 2; break;
      // One frame for the press, `frames` for the movement and one for the release: a drag over 30
      // frames takes 32.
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

void ReplayPlayer::expand(const ReplayCommand& c) {
  pending_.clear();
  pendingAt_ = 0;
  switch (c.kind) {
    case ReplayCommand::Kind::Wait: pending_.resize(static_cast<std::size_t>(c.frames)); break;
    // The move comes before the down in the same frame, so the pointer is already in place when it
    // goes down. The path is kept and looked up when the frame is played.
    case ReplayCommand::Kind::Press: pending_.push_back({{{0, c.a}, {1, c.a}}}); break;
    case ReplayCommand::Kind::Move: pending_.push_back({{{0, c.a}}}); break;
    case ReplayCommand::Kind::Release: pending_.push_back({{{0, c.a}, {2, c.a}}}); break;
    case ReplayCommand::Kind::Tap: {
      // The release goes where the press went, even if the object has moved or gone since.
      ReplayPoint a = c.a;
      if (!aim(a, c.line)) break;
      pending_.push_back({{{0, a}, {1, a}}});
      pending_.push_back({{{2, a}}});
      break;
    }
    case ReplayCommand::Kind::Drag: {
      // Object points are taken once, when the drag starts: the dragged object itself moves.
      ReplayPoint a = c.a, b = c.b;
      if (!aim(a, c.line) || !aim(b, c.line)) break;
      pending_.push_back({{{0, a}, {1, a}}});
      for (int k = 1; k <= c.frames; ++k) {
        // Starts at k = 1 because the press already stands at `a`. From x = 0 to 10 over 4 frames
        // the moves go to 2.5, 5, 7.5 and 10.
        float t = float(k) / float(c.frames);
        ReplayPoint p;
        p.world = {a.world.x + (b.world.x - a.world.x) * t, a.world.y + (b.world.y - a.world.y) * t};
        pending_.push_back({{{0, p}}});
      }
      pending_.push_back({{{0, b}, {2, b}}});
      break;
    }
    case ReplayCommand::Kind::Back: pending_.push_back({{{3, {}}}}); break;
    case ReplayCommand::Kind::Dump:
    case ReplayCommand::Kind::Gate: break;
  }
}

// Replaces an object path by a fixed world point: first looked up as a path, then by `find`,
// preferring the collider's centre to the object's position. Clearing the path makes later calls
// return at once, which is how taps and drags keep their first aim.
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
  // Converted in the frame that sends the event, so a camera that has moved since the command was
  // expanded is taken into account.
  screen = world_.worldToScreen({p.world.x, p.world.y, 0});
  return true;
}

void ReplayPlayer::passGate(int line) {
  std::vector<ReplayCommand> taps;
  std::string err;
  if (!parseReplay(world_.linkGate().replayToPass(), taps, err) || taps.empty()) {
    logEngine("replay line " + std::to_string(line) + ": no grown-ups' gate is open; command skipped");
    return;
  }
  // The inserted commands take the gate's line number, so their messages point at a line of the
  // script.
  for (auto& t : taps) t.line = line;
  // `index_` already stands past the gate command, so these run next, ahead of the rest of the
  // script.
  commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(index_), taps.begin(), taps.end());
}

bool ReplayPlayer::beforeFrame() {
  // Loops because some commands give no frame: dumps, gates, "wait 0" and skipped taps or drags.
  // False means the script has run out; true means a frame was used, even one without events.
  while (pendingAt_ >= pending_.size()) {
    if (index_ >= commands_.size()) return false;
    const ReplayCommand& c = commands_[index_++];
    if (c.kind == ReplayCommand::Kind::Dump) {
      // Called before any input of the coming frame is queued.
      if (onDump) onDump(c.file);
      continue;
    }
    if (c.kind == ReplayCommand::Kind::Gate) {
      // The insertion can reallocate `commands_` and leave `c` dangling, so the line goes by value
      // and `c` is not used afterwards.
      passGate(c.line);
      continue;
    }
    expand(c);
  }
  const Frame& f = pending_[pendingAt_++];
  // `index_` was advanced when the command was fetched, so the one being played is just before it.
  int line = commands_[index_ - 1].line;
  for (auto& [kind, point] : f.events) {
    if (kind == 3) {
      world_.queueInput({InputEvent::Kind::BackKey, 0, 0});
      continue;
    }
    Vec2 s;
    // Drops only this event; the frame still counts.
    if (!resolve(point, line, s)) continue;
    InputEvent::Kind k = kind == 0 ? InputEvent::Kind::PointerMove
                         : kind == 1 ? InputEvent::Kind::PointerDown
                                     : InputEvent::Kind::PointerUp;
    world_.queueInput({k, s.x, s.y});
  }
  return true;
}

}  // namespace engine
