/*
 * Parks one request at a time, a link or a question, while a gate object stands in the scene. Both
 * entry points fill waiting_ and call show(); pass() or close() then ends the wait. If the gate
 * object has gone by itself, the next request clears up first.
 */
#include "engine/link_gate.h"

#include "engine/deployment.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

bool LinkGate::enabled() const { return world_.deployment().flag("parentalGate", true); }

bool LinkGate::isOpen() const { return waiting_.has_value() && gate_; }

// A waiting link is returned by reference into waiting_, so it dies when close() resets that.
const std::string& LinkGate::waitingLink() const {
  static const std::string none;
  return waiting_ ? waiting_->link : none;
}

const std::string& LinkGate::waitingPurpose() const {
  static const std::string none;
  return waiting_ ? waiting_->purpose : none;
}

bool LinkGate::openLink(const std::string& url) {
  if (!enabled()) return device_.openLink(url);
  if (waiting_ && !gate_) close();  // its object went some other way: the gate is over
  if (isOpen()) {
    logEngine("parental gate: already open, a further link is refused");
    return false;
  }
  // Filled before show(): if the spawn fails, close() would return early without it and leave the
  // game stop held.
  waiting_ = Waiting{url, "", nullptr};
  return show("the link stays closed");
}

bool LinkGate::askGrownUp(const std::string& purpose, std::function<void()> granted) {
  if (!enabled()) {
    if (granted) granted();
    return true;
  }
  if (waiting_ && !gate_) close();
  if (isOpen()) {
    logEngine("parental gate: already open, a further question is refused");
    return false;
  }
  waiting_ = Waiting{"", purpose, std::move(granted)};
  return show("nothing is done");
}

bool LinkGate::show(const char* what) {
  world_.holdGameStop(kStopHolder);
  try {
    gate_ = world_.spawnPrefab(kPrefab).ref("parental gate");
  } catch (const std::exception& e) {
    logEngine(std::string("parental gate: cannot be shown (") + e.what() + "); " + what);
    close();
    return false;
  }
  return true;
}

void LinkGate::pass() {
  if (!isOpen()) return;
  // Moved out before close() resets waiting_. The request runs last, so a `granted` that asks
  // again is not refused as already open.
  Waiting w = std::move(*waiting_);
  close();
  if (w.granted)
    w.granted();
  else
    device_.openLink(w.link);
}

void LinkGate::close() {
  if (!waiting_) return;
  waiting_.reset();
  passText_ = nullptr;
  if (Object* g = gate_.get()) g->remove();
  gate_.reset();
  world_.releaseGameStop(kStopHolder);
}

}  // namespace engine
