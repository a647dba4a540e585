// Contact areas: when begin and end are reported, to whom, for every pair of shapes and for
// each way a contact can stop (separation, disabling, deactivation, removal).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/probe.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;
using Lines = std::vector<std::string>;

namespace {

// Puts two objects with contact areas in a scene, steps frame by frame and compares the begin and
// end lines that their probes log. A table covers the shapes and the ways a contact can stop; the
// later tests cover objects with several areas, return after an interruption, and which area is
// reported. Lines are compared in exact order, and reading them empties the log, so each check
// sees only what happened since the last.
std::string area(const std::string& collider) {
  return R"([{"type": "Probe", "quiet": true}, {"type": "Collider", )" + collider + "}]";
}

// The position of B is passed as JSON text, such as "[1.5, 0]"; A has none and the cases count on
// it being at the origin.
std::string scene(const std::string& a, const std::string& bPos, const std::string& b) {
  return R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "A", "components": )" +
         area(a) + R"(},
    {"name": "B", "position": )" +
         bPos + R"(, "components": )" + area(b) + R"(}]})";
}

/// Contact lines of one frame (the probes' lifecycle lines left out).
Lines contactLines(HeadlessWorld& w) {
  Lines out;
  for (auto& l : w.log())
    if (l.find(":begin:") != std::string::npos || l.find(":end:") != std::string::npos) out.push_back(l);
  w.clearLog();
  return out;
}

/// Keeps the areas it met.
class Recorder : public engine::Component {
 public:
  const char* typeName() const override { return "Recorder"; }
  // Borrowed pointers, good for comparing identity only while the other objects exist.
  std::vector<engine::Collider*> seen;
  void onContactBegin(engine::Collider& other) override { seen.push_back(&other); }
};

// Both sides are told, A's side first; a change in that order fails the table.
const Lines kBegin{"A:begin:B", "B:begin:A"};
const Lines kEnd{"A:end:B", "B:end:A"};

}  // namespace

TEST(Contacts, BeginAndEndTable) {
  struct Case {
    const char* name;
    std::string a, bPos, b;
    Lines first;                                  // frame 1
    std::function<void(HeadlessWorld&)> change;   // before frame 2 (may be empty)
    Lines second;                                 // frame 2
  };
  const std::string box = R"("shape": "box", "size": [2, 2])";
  const std::string circle = R"("shape": "circle", "radius": 1)";
  // The inner function copies x and y, because it is called long after moveB has returned.
  auto moveB = [](float x, float y) { return [=](HeadlessWorld& w) { w.obj("B").setPositionXY(x, y); }; };
  // The numbers sit close to each limit. Circles of radius 1 at (1.2, 1.2) are 1.70 apart, under
  // 2, and at (1.5, 1.5) 2.12 apart. For box and circle the gap from corner (1, 1) counts: 0.85 at
  // 1.6, but 1.13 at 1.8. Scaling by 2.1 moves B's left edge from 2 to 0.9, past A's edge at 1.
  const Case cases[] = {
      {"box-box overlap, then separation", box, "[1.5, 0.5]", box, kBegin, moveB(2.5f, 0), kEnd},
      {"box-box touching edges is no contact", box, "[2, 0]", box, {}, moveB(1.99f, 0), kBegin},
      {"circle-circle overlap", circle, "[1.2, 1.2]", circle, kBegin, moveB(1.5f, 1.5f), kEnd},
      {"circle-circle with overlapping bounds only", circle, "[1.5, 1.5]", circle, {}, {}, {}},
      {"box-circle at a corner", box, "[1.6, 1.6]", circle, kBegin, moveB(1.8f, 1.8f), kEnd},
      {"circle-box, either order", circle, "[0, 1.9]", box, kBegin, moveB(0, 2.1f), kEnd},
      {"trigger flag changes nothing", box + R"(, "trigger": true)", "[1.5, 0]", box + R"(, "trigger": true)", kBegin,
       moveB(3, 0), kEnd},
      {"one trigger, one not", box + R"(, "trigger": true)", "[1.5, 0]", box, kBegin, {}, {}},
      {"offset moves the area", box + R"(, "offset": [3, 0])", "[4.5, 0]", box, kBegin, {}, {}},
      {"scale grows the area", box, "[3, 0]", box, {},
       [](HeadlessWorld& w) { w.obj("B").setLocalScale({2.1f, 1, 1}); }, kBegin},
      {"disabled area ends the contact for both", box, "[1, 0]", box, kBegin,
       [](HeadlessWorld& w) { w.get<engine::Collider>("A").enabled = false; }, kEnd},
      {"deactivated object: only the active side hears the end", box, "[1, 0]", box, kBegin,
       [](HeadlessWorld& w) { w.obj("B").setActive(false); }, {"A:end:B"}},
      {"removed object: the end comes in the removal frame", box, "[1, 0]", box, kBegin,
       [](HeadlessWorld& w) { w.obj("B").remove(); }, kEnd},
      {"staying in contact reports nothing more", box, "[1, 0]", box, kBegin, moveB(0.5f, 0.5f), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w(enginetest::probeRegistry());
    w.loadText(scene(c.a, c.bPos, c.b));
    w.clearLog();
    w.step();
    EXPECT_EQ(contactLines(w), c.first);
    // Some cases change nothing, and calling an empty std::function throws.
    if (c.change) c.change(w);
    w.step();
    EXPECT_EQ(contactLines(w), c.second);
    w.step(3);
    EXPECT_EQ(contactLines(w), Lines{});  // nothing repeats
  }
}

TEST(Contacts, ComeBackAfterReEnablingOrReactivatingAndNeverWithItself) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "quiet": true}, {"type": "Collider", "size": [2, 2]}, {"type": "Collider", "shape": "circle"}]},
    {"name": "B", "position": [1, 0], "components": [{"type": "Probe", "quiet": true}, {"type": "Collider", "size": [2, 2]}]}]})");
  w.clearLog();
  w.step();
  // A's two areas both touch B: two contacts, none between A's own areas.
  EXPECT_EQ(contactLines(w), (Lines{"A:begin:B", "B:begin:A", "A:begin:B", "B:begin:A"}));
  w.obj("B").setActive(false);
  w.step();
  // B is inactive and hears nothing, so each of the two contacts gives one line instead of two.
  EXPECT_EQ(contactLines(w), (Lines{"A:end:B", "A:end:B"}));
  w.obj("B").setActive(true);
  w.step();
  EXPECT_EQ(contactLines(w), (Lines{"A:begin:B", "B:begin:A", "A:begin:B", "B:begin:A"}));
  // Entry 0 is the Probe, and 1 and 2 are the areas. The cast is unchecked, so it relies on this
  // order in the scene text.
  for (auto* col : {&w.obj("A").components()[1], &w.obj("A").components()[2]})
    static_cast<engine::Collider*>(col->get())->enabled = false;
  w.step();
  EXPECT_EQ(contactLines(w), (Lines{"A:end:B", "B:end:A", "A:end:B", "B:end:A"}));
  for (auto* col : {&w.obj("A").components()[1], &w.obj("A").components()[2]})
    static_cast<engine::Collider*>(col->get())->enabled = true;
  w.step();
  EXPECT_EQ(contactLines(w).size(), 4u);
}

TEST(Contacts, TheOtherAreaIsReportedByIdentity) {
  // Behaviours compare the other area with one particular area of a named object.
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(R"({"objects": [
    {"name": "A", "components": [{"type": "Collider", "size": [2, 2]}]},
    {"name": "B", "position": [1, 0], "components": [{"type": "Collider", "size": [2, 2]}, {"type": "Collider", "shape": "circle", "offset": [5, 0]}]}]})");
  // Added in code, since the scene's A has no probe; it has to be there before the first step,
  // when the contact begins.
  auto& rec = w.obj("A").add<Recorder>();
  w.step();
  // Exactly one contact: the circle's centre lies at x = 6, far from A's right edge at 1. Asserted
  // first because the next line reads entry 0.
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0], w.obj("B").find<engine::Collider>());  // the box, not the far circle
}
