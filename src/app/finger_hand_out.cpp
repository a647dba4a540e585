/*
 * Passes replay input to an outside finger one step at a time and follows each step until its
 * event comes back. Events are first folded into `frame_`; the end of the frame moves that into
 * `step_`, which stays out until it has been reported made and a frame has consumed its event.
 * Reports that come while no step is out change nothing.
 */
#include "app/finger_hand_out.h"

#include <algorithm>
#include <cmath>
#include <string>


namespace app {
namespace {

using engine::InputEvent;

// Decides which event a frame keeps: the higher rank wins.
int rank(FingerHandOut::Kind kind) {
  switch (kind) {
    case FingerHandOut::Kind::Move: return 0;
    case FingerHandOut::Kind::Up: return 1;
    case FingerHandOut::Kind::Down: return 2;
    case FingerHandOut::Kind::Back: return 3;
  }
  return 0;
}

InputEvent::Kind eventOf(FingerHandOut::Kind kind) {
  switch (kind) {
    case FingerHandOut::Kind::Down: return InputEvent::Kind::PointerDown;
    case FingerHandOut::Kind::Move: return InputEvent::Kind::PointerMove;
    case FingerHandOut::Kind::Up: return InputEvent::Kind::PointerUp;
    case FingerHandOut::Kind::Back: return InputEvent::Kind::BackKey;
  }
  return InputEvent::Kind::BackKey;
}

}  // namespace

const char* FingerHandOut::name(Kind kind) {
  switch (kind) {
    case Kind::Down: return "down";
    case Kind::Move: return "move";
    case Kind::Up: return "up";
    case Kind::Back: return "back";
  }
  return "?";
}

void FingerHandOut::take(const InputEvent& event, engine::Vec2 world) {
  Kind kind;
  switch (event.kind) {
    case InputEvent::Kind::PointerDown: kind = Kind::Down; break;
    case InputEvent::Kind::PointerUp: kind = Kind::Up; break;
    case InputEvent::Kind::BackKey: kind = Kind::Back; break;
    case InputEvent::Kind::PointerMove:
      // `fingerDown_` changes only in endFrame(), so a move in the same frame as the first down is
      // still dropped as a hover.
      if (!fingerDown_) return;
      kind = Kind::Move;
      break;
    default: return;
  }
  // Equal ranks replace, so of two moves the later one stays. An up (1) survives a following move
  // (0), while a move gives way to an up.
  if (frameHas_ && rank(frame_.kind) > rank(kind)) return;
  frameHas_ = true;
  frame_.kind = kind;
  frame_.world = world;
  frame_.screen = {event.x, event.y};
}

void FingerHandOut::endFrame() {
  if (!frameHas_) return;
  frameHas_ = false;
  if (frame_.kind == Kind::Down) fingerDown_ = true;
  if (frame_.kind == Kind::Up) fingerDown_ = false;
  // This overwrites `step_` even if one is still out, so the caller must let a step finish before
  // ending another frame that has one.
  step_ = frame_;
  step_.seq = nextSeq_++;
  out_ = true;
  made_ = false;
}

void FingerHandOut::made(long long seq, bool brings) {
  if (!out_ || seq != step_.seq) return;
  made_ = true;
  // Only a move may bring no event; for the other kinds `brings` is overruled and an event is
  // awaited.
  brings_ = brings || step_.kind != Kind::Move;
}

bool FingerHandOut::ready(const std::vector<InputEvent>& inbox) const {
  if (!out_ || !made_) return false;
  if (!brings_) return true;
  const InputEvent::Kind want = eventOf(step_.kind);
  // Matched by kind alone; how far off the event landed is measured in arrived().
  for (const InputEvent& e : inbox)
    if (e.kind == want) return true;
  return false;
}

void FingerHandOut::arrived(const std::vector<InputEvent>& events) {
  if (!out_ || !made_) return;
  // Cleared before the early returns, so the step is over whichever way this ends.
  out_ = made_ = false;
  ++madeSteps_;
  if (!brings_) {
    ++stillMoves_;
    return;
  }
  if (step_.kind == Kind::Back) return;
  const InputEvent::Kind want = eventOf(step_.kind);
  for (const InputEvent& e : events)
    if (e.kind == want) {
      // Sent to (100, 200) and arriving at (103, 204), a step is hypot(3, 4) = 5 pixels off.
      worstPixels_ = std::max(worstPixels_, std::hypot(e.x - step_.screen.x, e.y - step_.screen.y));
      return;
    }
}

// The only text values come from name(), so nothing needs escaping.
std::string FingerHandOut::reportJson() const {
  std::string j = "{\"step\":";
  if (out_) {
    j += "{\"seq\":" + std::to_string(step_.seq) + ",\"kind\":\"" + name(step_.kind) +
         "\",\"x\":" + std::to_string(step_.world.x) + ",\"y\":" + std::to_string(step_.world.y) +
         ",\"made\":" + (made_ ? "true" : "false") + "}";
  } else {
    j += "null";
  }
  j += ",\"madeSteps\":" + std::to_string(madeSteps_) + ",\"stillMoves\":" + std::to_string(stillMoves_) +
       ",\"worstPixels\":" + std::to_string(worstPixels_) + ",\"foreignFrames\":" + std::to_string(foreignFrames_) + "}";
  return j;
}

}  // namespace app
