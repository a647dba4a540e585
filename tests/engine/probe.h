/*
 * Turns the engine's callbacks into log lines, so that a test can check which moments came and in
 * what order by comparing text. Most callbacks go through say(), while contacts and Take build
 * their own lines without the tag. describe() ties scene keys and operation names to the members,
 * and probeRegistry() supplies the registry a world needs to create a Probe from scene text.
 */
#pragma once
// Probe behaviours for testing the engine contract: they log their moments as
// "<object>.<tag>:<moment>" lines and expose small operations.
#include <string>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace enginetest {

using engine::Behaviour;
using engine::Ref;

class Probe : public Behaviour {
  LD_BEHAVIOUR(Probe)
 public:
  std::string tag = "p";
  Ref<engine::Object> other;
  Ref<Probe> peer;
  int frames = 0;
  bool quiet = false;  // log only lifecycle moments, not each frame

  void say(const char* moment) { engine::logLine(self().name() + "." + tag + ":" + moment); }
  void onCreated() override { say("created"); }
  void onActivated() override { say("activated"); }
  void onFirstFrame() override { say("first"); }
  void onFrame() override {
    // Counted even when quiet, so a test can still read how many frames ran.
    ++frames;
    if (!quiet) say("frame");
  }
  void onPressed() override { say("pressed"); }
  void onDragged() override { say("dragged"); }
  void onReleased() override { say("released"); }
  void onClicked() override { say("clicked"); }
  void onPointerEnter() override { say("enter"); }
  void onPointerLeave() override { say("leave"); }
  void onContactBegin(engine::Collider& o) override { engine::logLine(self().name() + ":begin:" + o.object().name()); }
  void onContactEnd(engine::Collider& o) override { engine::logLine(self().name() + ":end:" + o.object().name()); }
  void onDeactivated() override { say("deactivated"); }
  void onDestroyed() override { say("destroyed"); }

  void Ping() { say("ping"); }
  void Take(int v) { engine::logLine(self().name() + ".take:" + std::to_string(v)); }
  /// Three steps, the middle one through a reference that may be empty.
  void ThreeSteps() {
    engine::logLine("step 1");
    // With other left empty, the presence or absence of "step 3" in the log shows whether the
    // operation went on past the missing reference.
    other->setActive(false);
    engine::logLine("step 3");
  }
  void RemoveSelfThenLog() {
    self().remove();
    // Reads the name after remove(), so it relies on the object outliving the call until this
    // operation returns.
    engine::logLine(self().name() + " still running after remove");
  }
};

inline void Probe::describe(engine::Describe<Probe>& d) {
  d.field("tag", &Probe::tag);
  d.field("other", &Probe::other);
  d.field("peer", &Probe::peer);
  d.field("quiet", &Probe::quiet);
  d.state("frames", &Probe::frames);
  d.op("Ping", &Probe::Ping);
  d.op("Take", &Probe::Take);
  d.op("ThreeSteps", &Probe::ThreeSteps);
  d.op("RemoveSelfThenLog", &Probe::RemoveSelfThenLog);
}

inline const engine::Registry& probeRegistry() {
  // Built once, on the first call, and then shared by all callers, so the reference stays valid
  // for every world made from it.
  static engine::Registry r = [] {
    engine::Registry reg;
    reg.add<Probe>();
    return reg;
  }();
  return r;
}

}  // namespace enginetest
