/*
 * Turns test calls into input events and frames of the world that the derived fixture has made;
 * world_ must be set before any call here. Gestures go through queue(), which converts world
 * points to screen points, and then through step(), so each has taken effect in a finished frame
 * when it returns. Log queries read the shared capture from this driver's own start index.
 */
#include "support/world_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/replay.h"

namespace testsupport {

void WorldDriver::loadText(const std::string& json, const std::string& name) { world_->loadSceneText(name, json); }
void WorldDriver::loadScene(const std::string& name) { world_->loadSceneNow(name); }

void WorldDriver::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    beforeFrame();
    world_->step();
  }
}

// A path match wins over a name match, so an object whose path equals the text hides others that
// only bear that name.
engine::Object* WorldDriver::tryObj(const std::string& path) {
  if (engine::Object* o = world_->findPath(path)) return o;
  return world_->findNamed(path);
}

engine::Object& WorldDriver::obj(const std::string& path) {
  engine::Object* o = tryObj(path);
  if (!o) {
    // The failure is recorded first and the throw then ends the test, as there is no object to
    // return a reference to.
    ADD_FAILURE() << "no object " << path;
    throw std::runtime_error("no object " + path);
  }
  return *o;
}

void WorldDriver::queue(engine::InputEvent::Kind kind, engine::Vec2 p) {
  // The conversion uses the camera as it is now, on the plane z = 0; a camera that moves before
  // the next frame does not shift the queued point.
  engine::Vec2 s = world_->worldToScreen({p.x, p.y, 0});
  if (kind != engine::InputEvent::Kind::PointerMove) world_->queueInput({engine::InputEvent::Kind::PointerMove, s.x, s.y});
  world_->queueInput({kind, s.x, s.y});
}

void WorldDriver::press(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerDown, p);
  step();
}
void WorldDriver::move(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerMove, p);
  step();
}
void WorldDriver::release(engine::Vec2 p) {
  queue(engine::InputEvent::Kind::PointerUp, p);
  step();
}
void WorldDriver::tap(engine::Vec2 p) {
  press(p);
  release(p);
}
// Takes frames + 2 frames in all: press, moves, release. From x = 0 to 4 in 4 frames the moves go
// to 1, 2, 3 and 4, so the last one is exactly at the target. With 0 frames there are no moves.
void WorldDriver::drag(engine::Vec2 from, engine::Vec2 to, int frames) {
  press(from);
  for (int k = 1; k <= frames; ++k) {
    float t = float(k) / float(frames);
    move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  release(to);
}
engine::DrawList WorldDriver::drawn() {
  engine::DrawList list;
  world_->drawList(list);
  return list;
}

std::vector<std::string> WorldDriver::pictures() {
  std::vector<std::string> out;
  for (const auto& item : drawn().items)
    if (item.kind == engine::DrawItem::Kind::Sprite) out.push_back(item.sprite.image.path);
  return out;
}

void WorldDriver::back() {
  world_->queueInput({engine::InputEvent::Kind::BackKey, 0, 0});
  step();
}

bool WorldDriver::passGate() {
  const std::string taps = world_->linkGate().replayToPass();
  std::vector<engine::ReplayCommand> cmds;
  std::string err;
  // An empty or unreadable replay returns before any frame has run.
  if (taps.empty() || !engine::parseReplay(taps, cmds, err)) return false;
  engine::ReplayPlayer player(*world_, std::move(cmds));
  while (player.beforeFrame()) step();
  return true;
}

std::vector<std::string> WorldDriver::log() const {
  auto all = engine::capturedLog();
  // The start is capped at the capture's size: with a start of 5 and only 3 lines captured the
  // result is empty instead of an iterator past the end.
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(logStart_, all.size())), all.end());
}
bool WorldDriver::logged(const std::string& line) const { return countLogged(line) > 0; }
bool WorldDriver::loggedPart(const std::string& part) const {
  auto l = log();
  return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}
// Counts whole lines that are equal to the text; loggedPart() is the one that matches fragments.
std::size_t WorldDriver::countLogged(const std::string& line) const {
  auto l = log();
  return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
}
// Only moves the start index, so the captured lines themselves stay.
void WorldDriver::clearLog() { logStart_ = engine::capturedLog().size(); }

}  // namespace testsupport
