// The built-in components' tables: a file's keys come back from the dump under the same keys
// and load again into the same components, copies take every field (references into the copy
// remapped), problems name the key and what the type takes, and a Control's operation forms
// (a message, an argument, a tap catcher) reach the receiver as written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/components.h"
#include "engine/dump.h"
#include "probe.h"
#include "support/headless_world.h"

using nlohmann::json;
using testsupport::HeadlessWorld;

namespace {

// Every editable key of every built-in at a value other than its default (values a float
// holds exactly, so that the dump shows them as written).
const char* kEveryBuiltIn = R"([
  {"type": "Sprite", "image": "art/common/close-x.svg", "layer": "Layer3", "order": 4, "enabled": false,
   "tint": [0.5, 0.25, 1, 0.75]},
  {"type": "Animator", "state": 2, "enabled": false, "speed": 0.5,
   "clips": {"2": {"frames": ["art/common/close-x.svg"], "fps": 4, "loop": false, "spin": 90, "bob": [0.25, 2],
                   "pulse": [0.5, 1], "swing": [10, 3], "offset": [1, -1], "scale": 2, "hidden": true, "alpha": 0.5},
             "default": {"fps": 12}}},
  {"type": "Collider", "shape": "circle", "size": [2, 3], "radius": 1.5, "offset": [0.5, -0.5], "trigger": true,
   "enabled": false},
  {"type": "Sound", "clip": "sounds/click.wav", "volume": 0.25, "loop": true, "playOnAwake": true},
  {"type": "Particles", "sprites": ["art/common/close-x.svg"], "rate": 5, "burst": 3, "duration": 2, "loop": true,
   "life": [0.5, 2], "speed": [2, 4], "angle": [45, 90], "gravity": 9, "size": [2, 0.25], "spin": 30, "radius": 0.5,
   "fade": false, "max": 50, "playOnAwake": true, "layer": "Layer4", "order": 7},
  {"type": "Camera", "halfHeight": 4, "aspect": 2, "main": false, "background": [0.25, 0.5, 0.75, 1]},
  {"type": "Label", "text": "Hello", "size": 0.75, "color": [1, 0, 0, 1], "outline": [0, 0, 1, 0.5], "layer": "Layer5",
   "order": 2, "enabled": false, "anchor": [0, 1]},
  {"type": "ScreenText", "text": "Hi", "fontSize": 30, "position": [0.25, 0.75], "color": [0, 1, 0, 1],
   "outline": [1, 1, 1, 0.5], "anchor": [1, 0], "enabled": false},
  {"type": "HitTester", "blocking": "solid"},
  {"type": "OnTop"},
  {"type": "Control", "target": "Src/Kid", "operation": "Take", "argument": 3, "enabled": false}
])";

// The child gives the Control's target, "Src/Kid", something to name, and lets the copy test see
// whether that reference moves to the copy's own child.
std::string sceneWith(const std::string& components) {
  return R"({"objects": [{"name": "Src", "active": false, "components": )" + components +
         R"(, "children": [{"name": "Kid"}]}]})";
}

/// `dumped` holds every key of `written` with the same value (objects: recursively).
void expectShows(const json& dumped, const json& written, const std::string& where) {
  // Lists and plain values must match whole. Only objects are compared key by key, so a dump may
  // hold further keys, such as defaults or own state, without failing.
  if (!written.is_object()) {
    EXPECT_EQ(dumped, written) << where;
    return;
  }
  for (auto& [key, value] : written.items()) {
    // The key is checked before it is read, because indexing a const JSON object with a missing
    // key is undefined. A failed assertion leaves only this call; the callers go on with their
    // other keys.
    ASSERT_TRUE(dumped.contains(key)) << where << ": no \"" << key << "\" in " << dumped.dump();
    expectShows(dumped[key], value, where + "." + key);
  }
}

/// The component entries of an object's dump without their own-state keys: what a file says.
json asWritten(const json& dumpedObject) {
  json out = json::array();
  // Each entry is taken by value, so erasing keys leaves the caller's dump whole. Erasing a key
  // that an entry lacks does nothing.
  for (json c : dumpedObject["components"]) {
    // Scene files may not set own state (Sound.playing is refused in the problems table below), so
    // these keys have to go before the dump can be loaded again.
    for (const char* state : {"playing", "paused", "particles"}) c.erase(state);
    out.push_back(c);
  }
  return out;
}

}  // namespace

TEST(BuiltInFields, TheDumpShowsEveryKeyAsTheFileWroteItAndLoadsBackTheSame) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(sceneWith(kEveryBuiltIn));
  const json written = json::parse(kEveryBuiltIn);
  const json dumped = engine::dumpObject(w.obj("Src"));
  // Entries are matched by position, so the counts have to agree before the loop indexes both
  // lists.
  ASSERT_EQ(dumped["components"].size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    expectShows(dumped["components"][i], written[i], written[i]["type"].get<std::string>());

  // The dump, own state aside, is a scene file's component list for the same components.
  HeadlessWorld again(enginetest::probeRegistry());
  again.loadText(sceneWith(asWritten(dumped).dump()));
  // Compares the full dumps, own state included, although that state was stripped from the text
  // loaded here. The reloaded components must arrive at it by themselves.
  EXPECT_EQ(engine::dumpObject(again.obj("Src"))["components"], dumped["components"]);
}

TEST(BuiltInFields, ACopyTakesEveryFieldAndPointsItsControlAtItsOwnChild) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(sceneWith(kEveryBuiltIn));
  engine::Object& copy = w->copy(w.obj("Src"), {0, 0, 0}, 0);
  json source = engine::dumpObject(w.obj("Src"))["components"];
  json copied = engine::dumpObject(copy)["components"];
  ASSERT_EQ(copied.size(), source.size());
  // The Control is the last entry in the list, hence back(). Its target was written as "Src/Kid"
  // and must now name the child of the clone.
  EXPECT_EQ(copied.back()["target"], "Src(Clone)/Kid");
  // The target is the one difference a correct copy shows. With it rewritten in the source's dump,
  // a single comparison covers every other field of every component.
  source.back()["target"] = "Src(Clone)/Kid";
  EXPECT_EQ(copied, source);
}

TEST(BuiltInFields, ProblemsNameTheKeyAndWhatTheTypeTakes) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // The number after the scene name is the line of the problem. A misspelt key on the second line
  // gives 2, as with "imag" and "bop". A missing key has no line of its own, so the Control
  // without an operation is reported at 1, where its entry starts, although its text runs over two
  // lines.
  const Case cases[] = {
      {R"({"type": "Sprite",
           "imag": "art/common/close-x.svg"})",
       "<Bad>:2: Sprite has no field \"imag\" (it takes image, layer, order, enabled, tint)"},
      {R"({"type": "OnTop", "modal": true})", "<Bad>:1: OnTop has no field \"modal\" (it takes none)"},
      {R"({"type": "Sound", "playing": true})",
       "<Bad>:1: Sound.playing is not set in scene files (it is the component's own state)"},
      {R"({"type": "Collider", "shape": "square"})", "<Bad>:1: shape must be \"box\" or \"circle\""},
      {R"({"type": "HitTester", "blocking": 2})", "<Bad>:1: blocking must be \"none\", \"flat\", \"solid\" or \"all\""},
      {R"({"type": "Particles", "life": [1]})", "<Bad>:1: expected [a, b], found a list"},
      {R"({"type": "Label", "color": [1, 0]})", "<Bad>:1: expected [r, g, b(, a)] from 0 to 1, found a list"},
      {R"({"type": "Control",
           "target": "Src"})",
       "<Bad>:1: a Control needs an \"operation\" (null for one that only takes taps)"},
      {R"({"type": "Control", "operation": ""})",
       "<Bad>:1: a Control needs an \"operation\" (null for one that only takes taps)"},
      {R"({"type": "Animator", "clips": {"one": {}}})", "<Bad>:1: clip key \"one\" is not a state number or \"default\""},
      {R"({"type": "Animator", "clips": {"0": {
           "bop": [1, 2]}}})",
       "<Bad>:2: An animation clip has no field \"bop\" (it takes frames, fps, loop, spin, bob, pulse, swing, offset, "
       "scale, hidden, alpha)"},
  };
  for (const Case& c : cases) {
    HeadlessWorld w(enginetest::probeRegistry());
    try {
      // The scene's name, "Bad", is what the messages show in angle brackets. Reaching the next
      // line means that the load raised no error, which is itself a failure.
      w.loadText(R"({"objects": [{"name": "Src", "components": [)" + std::string(c.component) + "]}]}", "Bad");
      ADD_FAILURE() << "loaded: " << c.component;
    } catch (const std::exception& e) {
      // The whole message is compared, including the list of accepted fields in its order, so
      // adding or reordering a component's fields means updating the text here.
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(BuiltInFields, AControlSendsItsOperationAsWrittenAndACatcherOnlyTakesTheTap) {
  HeadlessWorld w(enginetest::probeRegistry());
  // Behind covers 20 by 20 units and lies at z = 2, farther from the camera than the three
  // controls at z = 0. Every tap in this test therefore lands on it too, and it hears only those
  // that nothing in front takes.
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Receiver", "components": [{"type": "Probe", "quiet": true}]},
    {"name": "Behind", "position": [0, 0, 2], "components": [{"type": "Probe", "quiet": true}, {"type": "Collider", "size": [20, 20]}]},
    {"name": "Message", "position": [-4, 0], "components": [{"type": "Collider", "size": [1, 1]},
      {"type": "Control", "target": "Receiver", "operation": "Ping"}]},
    {"name": "WithArgument", "position": [0, 0], "components": [{"type": "Collider", "size": [1, 1]},
      {"type": "Control", "target": "Receiver", "operation": "Take", "argument": 7}]},
    {"name": "Catcher", "position": [4, 0], "components": [{"type": "Collider", "size": [1, 1]},
      {"type": "Control", "operation": null}]}]})");
  w.step();
  // Each control is one unit wide, so the taps at -4, 0 and 4 hit one control each.
  for (float x : {-4.f, 0.f, 4.f}) w.tap({x, 0});
  EXPECT_TRUE(w.logged("Receiver.p:ping"));
  EXPECT_TRUE(w.logged("Receiver.take:7"));
  EXPECT_FALSE(w.logged("Behind.p:pressed"));  // the catcher took its tap from what lies behind
  // The controls reach only 0.5 up, so this tap meets Behind alone. It shows that Behind does
  // answer taps, without which the check before it would prove nothing.
  w.tap({0, 3});
  EXPECT_TRUE(w.logged("Behind.p:pressed"));
}
