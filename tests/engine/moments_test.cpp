// The engine contract: moments, activation, copies, removal, switches, timed calls, messages,
// missing references and the game stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/probe.h"
#include "support/headless_world.h"

using enginetest::Probe;
using testsupport::HeadlessWorld;

namespace {

// Keeps the lines that contain the needle, in their order. It is a plain substring search, so
// "activated" also finds "deactivated"; callers either clear the log first or put a colon in
// front.
std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& needle) {
  std::vector<std::string> out;
  for (auto& l : lines)
    if (l.find(needle) != std::string::npos) out.push_back(l);
  return out;
}

// Small tree for the order checks: A carries two behaviours, its child B is active and its child C
// starts inactive, and D is a second root. Parents come before children and children before the
// next root, so the expected order is a1, a2, b, c, d, with c missing until C is activated.
const char* kTree = R"({
  "objects": [
    {"name": "A", "components": [{"type": "Probe", "tag": "a1", "quiet": true}, {"type": "Probe", "tag": "a2", "quiet": true}],
     "children": [{"name": "B", "components": [{"type": "Probe", "tag": "b", "quiet": true}]},
                  {"name": "C", "active": false, "components": [{"type": "Probe", "tag": "c", "quiet": true}]}]},
    {"name": "D", "components": [{"type": "Probe", "tag": "d", "quiet": true}]}
  ]
})";

}  // namespace

TEST(Moments, LoadRunsCreatedAndActivatedParentsFirstThenFirstFrameNextFrame) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(kTree);
  // Each behaviour gets created and activated together before the next one is created, so a2 does
  // not exist yet, as far as its moments go, when a1 is activated. C is inactive and has no line.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"A.a1:created", "A.a1:activated", "A.a2:created", "A.a2:activated",
                                               "B.b:created", "B.b:activated", "D.d:created", "D.d:activated"}));
  // The log is cleared between the phases so that each exact comparison covers just the calls
  // since the last one.
  w.clearLog();
  w.step();
  EXPECT_EQ(w.log(), (std::vector<std::string>{"A.a1:first", "A.a2:first", "B.b:first", "D.d:first"}));
  EXPECT_EQ(w.get<Probe>("A").frames, 1);  // each frame follows first frame in the same frame
}

TEST(Moments, InactiveObjectIsCreatedAtFirstActivationAndDeactivationIsImmediate) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(kTree);
  w.step();
  w.clearLog();
  // Both moments run inside setActive, before any frame is stepped, which is why the log can be
  // checked right away.
  w.obj("A/C").setActive(true);
  EXPECT_EQ(w.log(), (std::vector<std::string>{"C.c:created", "C.c:activated"}));
  w.clearLog();
  w.obj("A").setActive(false);  // takes B and C down with it, parents first
  EXPECT_EQ(w.log(), (std::vector<std::string>{"A.a1:deactivated", "A.a2:deactivated", "B.b:deactivated",
                                               "C.c:deactivated"}));
  w.clearLog();
  w.step();
  // C was activated after the only step so far and went down with A before the next, so its first
  // frame is still owed; an inactive object does not get it.
  EXPECT_TRUE(only(w.log(), ":first").empty());
  w.obj("A").setActive(true);  // no second creation
  EXPECT_TRUE(only(w.log(), "created").empty());
  // Four are a1, a2, b and c. The count is right only because the log was cleared after the
  // deactivations, whose lines contain the same word.
  EXPECT_EQ(only(w.log(), "activated").size(), 4u);
  w.clearLog();
  w.step();
  // A and B had their first frame before they were switched off and do not get a second one; only
  // C's was still due.
  EXPECT_EQ(only(w.log(), ":first"), (std::vector<std::string>{"C.c:first"}));
}

// The two probes refer to an object outside the copied tree and to each other's side of it, so one
// copy shows both rules: references that point inside follow to the new objects, those that point
// outside stay.
TEST(Moments, CopyIsCreatedAtOnceNamedCloneAndRemapsInsideReferences) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(R"({
    "objects": [
      {"name": "Outside"},
      {"name": "Src", "components": [{"type": "Probe", "tag": "s", "quiet": true, "other": "Outside", "peer": "Src/Kid:Probe"}],
       "children": [{"name": "Kid", "components": [{"type": "Probe", "tag": "k", "quiet": true, "other": "Src"}]}]}
    ]})");
  // These frames give the source a count above zero, so the copy's count of 0 further down shows
  // that the running state was not copied along.
  w.step(3);
  w.clearLog();
  engine::Object& c = w->copy(w.obj("Src"), {2, 3, 0}, 45);
  // Only the root of the copy gets the suffix; its child keeps the name Kid, which is also how its
  // log lines read.
  EXPECT_EQ(c.name(), "Src(Clone)");
  EXPECT_EQ(c.child(0)->name(), "Kid");
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Src(Clone).s:created", "Src(Clone).s:activated", "Kid.k:created",
                                               "Kid.k:activated"}));
  auto& p = *c.find<Probe>();
  EXPECT_EQ(p.other.get(), &w.obj("Outside"));   // outside: kept
  EXPECT_EQ(p.peer.get(), c.child(0)->find<Probe>());  // inside: remapped to the copy
  EXPECT_EQ(c.child(0)->find<Probe>()->other.get(), &c);
  EXPECT_EQ(p.frames, 0);  // internal state starts fresh
  EXPECT_FLOAT_EQ(c.position().x, 2);
  EXPECT_FLOAT_EQ(c.rotation(), 45);
  w.clearLog();
  w.step();
  EXPECT_EQ(only(w.log(), ":first"), (std::vector<std::string>{"Src(Clone).s:first", "Kid.k:first"}));
}

TEST(Moments, RemovalIsDeferredToTheEndOfTheFrame) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(R"({"objects": [{"name": "R", "components": [{"type": "Probe", "tag": "r", "quiet": true}],
                               "children": [{"name": "K", "components": [{"type": "Probe", "tag": "k", "quiet": true}]}]},
                              {"name": "Holder", "components": [{"type": "Probe", "quiet": true, "other": "R"}]}]})");
  w.step();
  w.clearLog();
  // The message runs its handler at once, outside any frame. The handler asks for the removal of
  // its own object and then logs, so the line shows that it ran on to its end.
  w->sendMessage(w.obj("R"), "RemoveSelfThenLog");
  EXPECT_TRUE(w.logged("R still running after remove"));
  EXPECT_NE(w.tryObj("R"), nullptr);  // still there until the end of the frame
  int before = w.get<Probe>("R").frames;
  w.step();
  // The whole hierarchy is deactivated first, parents before children, and only then destroyed in
  // the same order. When R is destroyed, K has therefore already been deactivated.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"R still running after remove", "R.r:deactivated", "K.k:deactivated",
                                               "R.r:destroyed", "K.k:destroyed"}));
  EXPECT_EQ(w.tryObj("R"), nullptr);
  // The reference in Holder tests as false once its object is gone, so a behaviour can ask before
  // using it.
  EXPECT_FALSE(w.get<Probe>("Holder").other);  // references to it are empty now
  (void)before;
}

TEST(Moments, MissingReferenceMidHandlerKeepsEarlierStepsAndLogsOneLine) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(R"({"objects": [{"name": "P", "components": [{"type": "Probe", "quiet": true}]}]})");
  w.step();
  w.clearLog();
  w->sendMessage(w.obj("P"), "ThreeSteps");
  // "other" is not set in this scene. The handler stops where it needs it: the first step has been
  // logged and stays, the later ones do not run, and the engine adds one line with the behaviour,
  // the object, the handler and the field.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"step 1", "engine: Probe on \"P\" (ThreeSteps): missing reference \"other\""}));
  w.step();  // the game goes on
  // One frame before the message and one after it: the failed handler has not switched its
  // behaviour off.
  EXPECT_EQ(w.get<Probe>("P").frames, 2);
}

TEST(Moments, MessagesReachEveryBehaviourThatHasTheOperationAndNothingElse) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(kTree);
  w.clearLog();
  w->sendMessage(w.obj("A"), "Ping");
  // An unknown operation is passed over in silence; the exact log comparison below would show a
  // complaint.
  w->sendMessage(w.obj("A"), "NoSuchOperation");
  w->sendMessage(w.obj("A"), "Take");  // needs an argument: not a message
  // Take is reached through invoke, which hands over the argument. The text "7" arrives as 7 in
  // the logged line.
  w->invoke(w.obj("D"), "Take", engine::OpArg::fromText("7"));
  EXPECT_EQ(w.log(), (std::vector<std::string>{"A.a1:ping", "A.a2:ping", "D.take:7"}));
}

namespace {
// Behaviour for the timing tests. It starts one single and one repeating timed call in its first
// frame and logs the frame number at which each runs, so the tests can check game time by counting
// frames.
class Timed : public engine::Behaviour {
  LD_BEHAVIOUR(Timed)
 public:
  bool survive = false;
  // Asks at creation to be kept, so the object is already marked before any scene switch can come.
  void onCreated() override {
    if (survive) world().keepAcrossScenes(self());
  }
  void onFirstFrame() override {
    after(0.5f, "once", [this] { engine::logLine(self().name() + " once at frame " + std::to_string(world().frameCount())); });
    // The first tick is due one second after the first frame and the next ones a second apart: at
    // 60 frames a second and a first frame of 1, that gives 61, 121, 181 and 241.
    every(1.0f, 1.0f, "tick", [this] {
      engine::logLine(self().name() + " tick at frame " + std::to_string(world().frameCount()));
      // 181 is not above 190, so the tick at 241 is the first to cancel. It logs before it
      // cancels, so its own line still appears. Cancelling happens from within the running call,
      // and it ends all timed calls of this behaviour.
      if (world().frameCount() > 190) cancelTimedCalls();
    });
  }
};
// Makes survive settable from scene files; the scene switch test sets it on one object only.
void Timed::describe(engine::Describe<Timed>& d) { d.field("survive", &Timed::survive); }
// Built once, on the first call, and kept for the rest of the program, so each test gets the same
// registry. Probe is registered too, because some of the scenes mix both behaviours.
const engine::Registry& timedRegistry() {
  static engine::Registry r = [] {
    engine::Registry reg;
    reg.add<Timed>();
    reg.add<Probe>();
    return reg;
  }();
  return r;
}
}  // namespace

TEST(TimedCalls, OnceAndRepeatingRunOnGameTimeAndCancel) {
  HeadlessWorld w(timedRegistry());
  w.loadText(R"({"objects": [{"name": "T", "components": [{"type": "Timed"}]}]})");
  w.step(300);
  // First frame at frame 1 (t = 1/60); due at t + 0.5 s = frame 31; ticks at 61, 121, 181, then cancelled after 241.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"T once at frame 31", "T tick at frame 61", "T tick at frame 121",
                                               "T tick at frame 181", "T tick at frame 241"}));
}

TEST(TimedCalls, GameStopHaltsThemButFramesGoOn) {
  HeadlessWorld w(timedRegistry());
  w.loadText(R"({"objects": [{"name": "T", "components": [{"type": "Timed"}]}, {"name": "P", "components": [{"type": "Probe", "quiet": true}]}]})");
  w.step(10);
  w->holdGameStop("test");
  EXPECT_TRUE(w->soundPaused());
  EXPECT_TRUE(w.audio.paused);
  w.step(100);
  EXPECT_TRUE(w.log().empty() || only(w.log(), " at frame").empty());
  // 10 frames before the stop and 100 during it: the stop holds back game time, not the frames
  // themselves.
  EXPECT_EQ(w.get<Probe>("P").frames, 110);
  w->releaseGameStop("test");
  w.step(21);  // 10 + 21 running frames reach the half second
  // Only 31 of the frames had running game time, so the half second is reached now, but the frame
  // counter also went on during the stop and reads 10 + 100 + 21 = 131.
  EXPECT_EQ(only(w.log(), " at frame"), (std::vector<std::string>{"T once at frame 131"}));
}

// Every holder gives back only its own hold: the game runs again once the last one lets go.
TEST(GameStop, HeldWhileAnyHolderHoldsIt) {
  HeadlessWorld w(timedRegistry());
  w.loadText(R"({"objects": []})");
  // A stop shows in three places that must agree: the time scale, the world's own sound flag and
  // the audio output behind it.
  auto running = [&] { return w->timeScale() == 1 && !w->soundPaused() && !w.audio.paused; };
  w->holdGameStop("dialog");
  w->holdGameStop("gate");
  w->holdGameStop("gate");  // the same holder twice is one hold
  // One release undoes both holds of "gate", since holders are kept as a set of names, not
  // counted. "dialog" still holds, so the game stays stopped.
  w->releaseGameStop("gate");
  EXPECT_EQ(w->timeScale(), 0);
  EXPECT_TRUE(w->soundPaused());
  EXPECT_EQ(w->gameStopHolders(), (std::set<std::string>{"dialog"}));
  w->releaseGameStop("popup");  // holds nothing: changes nothing
  EXPECT_TRUE(w->gameStopped());
  w->releaseGameStop("dialog");
  EXPECT_TRUE(running());
  EXPECT_FALSE(w->gameStopped());
}

TEST(SceneSwitch, LastRequestWinsAndSurvivorsKeepTheirTimedCalls) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("scenes"));
  // Writes a scene file under scenes/, which must have been created before, as the stream does not
  // create folders. The stream closes at the end of the statement, so the scene can be loaded
  // straight after.
  auto write = [&](const std::string& n, const std::string& text) {
    std::ofstream(dir.file("scenes/" + n + ".json")) << text;
  };
  write("One", R"({"objects": [{"name": "Keeper", "components": [{"type": "Timed", "survive": true}]},
                              {"name": "Local", "components": [{"type": "Timed"}]}]})");
  write("Two", R"({"objects": [{"name": "InTwo"}]})");
  write("Three", R"({"objects": [{"name": "InThree", "components": [{"type": "Probe", "quiet": true}]}]})");
  HeadlessWorld w(timedRegistry(), dir.path());
  w.loadScene("One");
  // Keeper and Local both have their first frame here, at frame 1, and both have timed calls
  // pending when the switch comes.
  w.step(5);
  w->switchScene("Two");
  w->switchScene("Three");
  EXPECT_EQ(w->sceneName(), "One");  // applied after the frame
  w.step();
  EXPECT_EQ(w->sceneName(), "Three");
  EXPECT_NE(w.tryObj("InThree"), nullptr);
  EXPECT_EQ(w.tryObj("InTwo"), nullptr);
  EXPECT_EQ(w.tryObj("Local"), nullptr);
  // Keeper must still be there for the timing check to mean anything, so the test ends here if it
  // is not.
  ASSERT_NE(w.tryObj("Keeper"), nullptr);
  w.clearLog();
  w.step(60);
  // The frame counter runs on over the switch: 5 + 1 + 60 = 66 frames cover the call at 31 and the
  // tick at 61, but not the one at 121. Local would have logged at the same frames, so the exact
  // list also shows that its calls went with it.
  EXPECT_EQ(only(w.log(), " at frame"), (std::vector<std::string>{"Keeper once at frame 31", "Keeper tick at frame 61"}));
}

TEST(SceneFiles, ProblemsNameTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\n \"objects\": [\n  {\"name\": \"X\", \"components\": [{\"type\": \"Nope\"}]}]}", "<Bad>:3: unknown component type \"Nope\""},
      {"{\n \"objects\": [\n  {\"name\": \"X\",\n   \"components\": [{\"type\": \"Probe\", \"nope\": 1}]}]}", "<Bad>:4: Probe has no field \"nope\" (it takes tag, other, peer, quiet)"},
      {"{\"objects\": [\n{\"name\": \"X\", \"components\": [{\"type\": \"Probe\",\n \"other\": \"Missing/Path\"}]}]}", "<Bad>:3: no object \"Missing/Path\" in this scene"},
      {"{\"objects\": [{\"name\": \"X\", \"components\": [\n{\"type\": \"Sprite\", \"image\": \"art/none.svg\"}]}]}", "<Bad>:2: no image \"art/none.svg\" in the content (or it has no size)"},
      {"{\"objects\": [{\"name\": \"X\", \"components\": [\n{\"type\": \"Probe\", \"frames\": 3}]}]}", "<Bad>:2: Probe.frames is not set in scene files (it is the behaviour's own state)"},
      {"{\"objects\": [{\"name\": \"X\",\n \"bogus\": 1}]}", "<Bad>:2: unknown key \"bogus\" in an object"},
      {"{\"objects\": [\n{\"name\": \"X\" \"oops\"}]}", "<Bad>:2: expected , or } in an object"},
      {"{\"objects\": [{\"name\": \"X\", \"components\": [{\"type\": \"Probe\",\n \"peer\": \"X:Sprite\"}]}]}", "<Bad>:2: \"X\" has no Sprite that is a Probe"},
  };
  for (const Case& c : cases) {
    HeadlessWorld w(enginetest::probeRegistry());
    try {
      // The name passed here appears in angle brackets where a file's path would stand in the
      // message.
      w.loadText(c.text, "Bad");
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(SceneFiles, AFileThatFailsChangesNothingAndAPrefabJoinsTheRunningScene) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("prefabs"));
  std::ofstream(dir.file("prefabs/good.json"))
      << R"({"name": "Spawned", "components": [{"type": "Probe", "tag": "s", "quiet": true}],
             "children": [{"name": "Kid", "components": [{"type": "Probe", "tag": "k", "quiet": true}]}]})";
  // Its first object builds; the second one's component does not.
  std::ofstream(dir.file("prefabs/bad.json"))
      << R"({"name": "Half", "children": [{"name": "Fine", "components": [{"type": "Probe", "quiet": true}]},
                                          {"name": "Broken", "components": [{"type": "Nope"}]}]})";
  HeadlessWorld w(enginetest::probeRegistry(), dir.path());
  w.loadText(kTree, "Running");
  w.step();
  // Counted before the failing loads, so the comparison afterwards also catches half-built objects
  // that the lookups by name would miss.
  const std::size_t objects = w->allObjects().size();
  w.clearLog();

  // The good object comes before the broken one, so the failure arises after something could
  // already have been built, and that part must vanish without any of its moments running.
  EXPECT_THROW(w.loadText(R"({"objects": [{"name": "New", "components": [{"type": "Probe"}]},
                                          {"name": "Bad", "components": [{"type": "Nope"}]}]})",
                          "Broken"),
               std::runtime_error);
  EXPECT_THROW(w->spawnPrefab("prefabs/bad.json"), std::runtime_error);
  EXPECT_TRUE(w.log().empty());  // no moment of the old scene or of anything half built
  EXPECT_EQ(w->sceneName(), "Running");
  EXPECT_EQ(w->allObjects().size(), objects);
  EXPECT_EQ(w.tryObj("New"), nullptr);
  EXPECT_EQ(w.tryObj("Half"), nullptr);

  engine::Object& spawned = w->spawnPrefab("prefabs/good.json");
  // The moments have run by the time spawnPrefab returns, parent first, just as with a loaded
  // scene; no frame is needed.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"Spawned.s:created", "Spawned.s:activated", "Kid.k:created",
                                               "Kid.k:activated"}));
  // The prefab's root is added after the existing roots, so it comes last in hierarchy order.
  EXPECT_EQ(w->sceneRoots().back(), &spawned);
  EXPECT_EQ(w->sceneName(), "Running");
  w.clearLog();
  w.loadText(R"({"objects": []})", "Next");  // the spawned prefab goes with its scene
  EXPECT_EQ(only(w.log(), "Spawned.s:destroyed").size(), 1u);
  EXPECT_EQ(w->allObjects().size(), 0u);
}
