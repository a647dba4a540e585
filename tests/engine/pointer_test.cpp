// The pointer moments, frame by frame: press, drag, release, click, enter and leave; a
// release elsewhere gives no click; a press on nothing presses nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/probe.h"
#include "support/headless_world.h"

using Kind = engine::InputEvent::Kind;
using Lines = std::vector<std::string>;
using testsupport::HeadlessWorld;

namespace {

// The camera sits at z -10, so of Front (z -1) and Back (z 1), which cover the same square, Front
// is the nearer. A's box covers x -4 to -2 and y -1 to 1, which keeps the short drags below inside
// it. The probes are quiet because a line such as "A.p:frame" would pass the filter in moments()
// and turn up in every expected list.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "A", "position": [-3, 0], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]}]},
  {"name": "B", "position": [3, 0], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "shape": "circle", "radius": 1}]},
  {"name": "Front", "position": [0, 3, -1], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]}]},
  {"name": "Back", "position": [0, 3, 1], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]}]}
]})";

// kNothing lies outside all the areas: A and B reach down to y -1, Front and Back only to y 2.
// kStack lies in both Front and Back.
const engine::Vec2 kA{-3, 0}, kB{3, 0}, kNothing{0, -3}, kStack{0, 3};

struct Event {
  Kind kind;
  engine::Vec2 at;
};
// One engine step: the events queued before it and the exact lines, in order, that it must log.
// With no events the step still runs, and with no moments it must log no line carrying the tag.
struct Frame {
  std::vector<Event> events;
  Lines moments;
};

/// The pointer moments logged since the last call (contact lines left out).
Lines moments(HeadlessWorld& w) {
  Lines out;
  // A probe line reads "A.p:pressed", a contact line "A:begin:B", so only the first holds ".p:".
  // This works only while the probes in the scenes have the tag p.
  for (auto& l : w.log())
    if (l.find(".p:") != std::string::npos) out.push_back(l);
  w.clearLog();
  return out;
}

Event down(engine::Vec2 p) { return {Kind::PointerDown, p}; }
Event up(engine::Vec2 p) { return {Kind::PointerUp, p}; }
Event moveTo(engine::Vec2 p) { return {Kind::PointerMove, p}; }

}  // namespace

TEST(Pointer, MomentsFrameByFrame) {
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  // The lists also fix the order within a step: the moments of press, drag and release come first,
  // then leave and enter for the place where the pointer ended up. So a press and release in one
  // step log enter last, after clicked. The step that handles a release logs no dragged, and a
  // click needs press and release on the same object, wherever the pointer went between them.
  const Case cases[] = {
      {"tap", {{{down(kA)}, {"A.p:pressed", "A.p:enter"}}, {{up(kA)}, {"A.p:released", "A.p:clicked"}}}},
      {"drag frames come while held, moved or not",
       {{{down(kA)}, {"A.p:pressed", "A.p:enter"}},
        {{moveTo({-2.5f, 0})}, {"A.p:dragged"}},
        {{}, {"A.p:dragged"}},
        {{moveTo({-3.5f, 0.5f})}, {"A.p:dragged"}},
        {{up({-3.5f, 0.5f})}, {"A.p:released", "A.p:clicked"}}}},
      {"release elsewhere: no click, and the drag follows the pointer out",
       {{{down(kA)}, {"A.p:pressed", "A.p:enter"}},
        {{moveTo(kB)}, {"A.p:dragged", "A.p:leave", "B.p:enter"}},
        {{moveTo(kNothing)}, {"A.p:dragged", "B.p:leave"}},
        {{up(kNothing)}, {"A.p:released"}}}},
      {"release over another object clicks neither",
       {{{down(kA)}, {"A.p:pressed", "A.p:enter"}}, {{up(kB)}, {"A.p:released", "A.p:leave", "B.p:enter"}}}},
      {"leaving and coming back still clicks",
       {{{down(kA)}, {"A.p:pressed", "A.p:enter"}},
        {{moveTo(kNothing)}, {"A.p:dragged", "A.p:leave"}},
        {{moveTo(kA)}, {"A.p:dragged", "A.p:enter"}},
        {{up(kA)}, {"A.p:released", "A.p:clicked"}}}},
      {"press on nothing presses nothing",
       {{{down(kNothing)}, {}},
        {{moveTo(kA)}, {"A.p:enter"}},
        {{}, {}},
        {{up(kA)}, {}}}},
      {"press and release in one frame",
       {{{down(kB), up(kB)}, {"B.p:pressed", "B.p:released", "B.p:clicked", "B.p:enter"}}}},
      {"hover without pressing", {{{moveTo(kA)}, {"A.p:enter"}}, {{moveTo(kB)}, {"A.p:leave", "B.p:enter"}}}},
      {"the front-most area takes the pointer", {{{down(kStack)}, {"Front.p:pressed", "Front.p:enter"}},
                                                 {{up(kStack)}, {"Front.p:released", "Front.p:clicked"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new world, so no held or hovered object carries over from the case before.
    HeadlessWorld w(enginetest::probeRegistry());
    w.loadText(kScene);
    w.step();
    // Loading and the first step log created, activated and first under the same tag; left in the
    // log, they would count towards the first frame of the case.
    w.clearLog();
    int n = 0;
    for (const Frame& f : c.frames) {
      SCOPED_TRACE("frame " + std::to_string(++n));
      // All events of a frame are queued before its single step, which is how a press and its
      // release can fall into one frame.
      for (const Event& e : f.events) w.queue(e.kind, e.at);
      w.step();
      EXPECT_EQ(moments(w), f.moments);
    }
  }
}

TEST(Pointer, ADisabledOrInactiveAreaLetsThePointerThroughToTheOneBehind) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(kScene);
  w.step();
  // Only the collider is switched off, so Front's probe stays active and logs no deactivated line.
  w.get<engine::Collider>("Front").enabled = false;
  w.clearLog();
  w.tap(kStack);
  EXPECT_EQ(moments(w), (Lines{"Back.p:pressed", "Back.p:enter", "Back.p:released", "Back.p:clicked"}));
  // Front's collider comes back and the object is then deactivated with no step between, so Front
  // never takes the hover from Back.
  w.get<engine::Collider>("Front").enabled = true;
  w.clearLog();
  w.obj("Front").setActive(false);
  w.tap(kStack);  // Back is still the hovered one: no second enter
  EXPECT_EQ(moments(w), (Lines{"Front.p:deactivated", "Back.p:pressed", "Back.p:released", "Back.p:clicked"}));
}

TEST(Pointer, AnObjectDeactivatedWhileHeldGetsNoMoreMoments) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(kScene);
  w.step();
  w.press(kA);
  w.obj("A").setActive(false);
  // Cleared after the deactivation, so that the lines of the press and A's deactivated line are
  // gone and the empty list below speaks only for the move and the release: no dragged, leave,
  // released or clicked.
  w.clearLog();
  w.move({-2, 0});
  w.release({-2, 0});
  EXPECT_EQ(moments(w), Lines{});
}

TEST(Pointer, InterfaceControlsComeFirstUnlessAHitTesterLetsAWorldAreaInFrontBlock) {
  // World at z -2 is nearer to the camera than Button at z 0, and the tap at (0.5, 0.5) falls
  // inside both 2 by 2 areas, so distance alone would choose World.
  const std::string objects = R"(
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "World", "position": [0, 0, -2], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]}]},
    {"name": "Button", "position": [0, 0, 0], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]},
      {"type": "Control", "operation": "Ping"}]})";
  struct Case {
    const char* name;
    // Pasted straight after the object list, so it must be empty or begin with a comma.
    std::string extra;
    Lines tap;
  };
  const Case cases[] = {
      {"the control wins though further away", "",
       {"Button.p:pressed", "Button.p:enter", "Button.p:released", "Button.p:clicked", "Button.p:ping"}},
      {"a blocking hit-tester lets the nearer world area take it",
       R"(, {"name": "Blocker", "components": [{"type": "HitTester", "blocking": "solid"}]})",
       {"World.p:pressed", "World.p:enter", "World.p:released", "World.p:clicked"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w(enginetest::probeRegistry());
    w.loadText("{\"objects\": [" + objects + c.extra + "]}");
    w.step();
    w.clearLog();
    w.tap({0.5f, 0.5f});
    EXPECT_EQ(moments(w), c.tap);
  }
}

// Popup stands at z 4, behind Near and Button at z -5, so Card can win the first tap only through
// the OnTop on its parent.
TEST(Pointer, AnOnTopHierarchyTakesThePointerBeforeNearerAreasAndControls) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Popup", "position": [0, 0, 4], "components": [{"type": "OnTop"}], "children": [
      {"name": "Card", "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [4, 4]}]}]},
    {"name": "Near", "position": [0, 0, -5], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]}]},
    {"name": "Button", "position": [0, 0, -5], "components": [{"type": "Probe", "tag": "p", "quiet": true}, {"type": "Collider", "size": [2, 2]},
      {"type": "Control", "operation": "Ping"}]}]})");
  w.step();
  w.clearLog();
  w.tap({0.5f, 0.5f});
  EXPECT_EQ(moments(w), (Lines{"Card.p:pressed", "Card.p:enter", "Card.p:released", "Card.p:clicked"}));
  // Deactivating the parent reaches Card's probe too, and Card logs no leave although it was
  // hovered. Near and Button share z -5, so in the second tap it is the Control that decides for
  // Button.
  w.obj("Popup").setActive(false);
  w.tap({0.5f, 0.5f});
  EXPECT_EQ(moments(w), (Lines{"Card.p:deactivated", "Button.p:pressed", "Button.p:enter", "Button.p:released",
                               "Button.p:clicked", "Button.p:ping"}));
}
