// The machine's controls: the power button's wash, the detergent cup's pour and the tap.
// All three count frames; the frame of the accepted press is frame 1 of the run.
#include <gtest/gtest.h>

#include "washing/cup_down.h"
#include "washing/move_thing.h"
#include "washing/power_on.h"
#include "washing/rig.h"
#include "washing/washing_water.h"

using game::CupDown;
using game::MoveThing;
using game::PowerOn;
using game::WashingWater;
using testsupport::HeadlessWorld;

namespace {

// These are the centres of the Power, Cup and Tap colliders in the rig; if one of those objects
// moves there, its value here must move too.
constexpr engine::Vec2 kPower{3, 3}, kCup{-3, 3}, kTap{6, 1};

int stateOf(HeadlessWorld& w, const char* name) { return w.get<engine::Animator>(name).state; }
MoveThing& thing(HeadlessWorld& w, const char* name) { return w.get<MoveThing>(name); }
PowerOn& power(HeadlessWorld& w) { return w.get<PowerOn>("Power"); }

void start(HeadlessWorld& w) {
  w.loadText(washingtest::rig());
  w.step(2);
}

/// Detergent in, Thing1 (or Thing2) inside, door closed.
void readyToWash(HeadlessWorld& w, const char* inside = "Thing1") {
  // Setting the flag directly skips the pour, so the cup's controller stays at 1 and no pour sound
  // is counted. The door is not touched: the rig's default state 0 keeps it shut.
  w.get<CupDown>("Cup").onExist = true;
  thing(w, inside).inMachine = true;
}

// Writes the switch, not the door's Animator. PowerOn and CupDown are wired to the Animator, so
// they see the change once a step has run the switch.
void openDoor(HeadlessWorld& w, bool open) { w.get<game::ChangeAnimation>("Door").state = open ? 1 : 0; }

}  // namespace

// ---- PowerOn ----

TEST(PowerOn, WashStartsOnlyWithDetergentAThingInsideAndTheDoorShut) {
  // Each refused case starts from the full ready state and spoils one condition, so the refusal
  // can be put down to that condition alone.
  struct Case {
    const char* name;
    void (*setup)(HeadlessWorld&);
    bool starts;
  } cases[] = {
      {"ready", [](HeadlessWorld& w) { readyToWash(w); }, true},
      {"second thing inside", [](HeadlessWorld& w) { readyToWash(w, "Thing2"); }, true},
      {"no detergent",
       [](HeadlessWorld& w) {
         readyToWash(w);
         w.get<CupDown>("Cup").onExist = false;
       },
       false},
      {"door open",
       [](HeadlessWorld& w) {
         readyToWash(w);
         openDoor(w, true);
         w.step();  // the door switch passes its state to its controller
       },
       false},
      {"nothing inside",
       [](HeadlessWorld& w) {
         readyToWash(w);
         thing(w, "Thing1").inMachine = false;
       },
       false},
      {"already running",
       [](HeadlessWorld& w) {
         readyToWash(w);
         w.get<engine::Animator>("Run").state = 1;
       },
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    start(w);
    c.setup(w);
    w.tap(kPower);
    EXPECT_EQ(power(w).onChange, c.starts);
    // A tap takes two frames, the press and the release, so an accepted wash stands at 2; a
    // refused one has not begun to count.
    EXPECT_EQ(power(w).time, c.starts ? 2 : 0);
    EXPECT_EQ(w.audio.countPlays("sounds/machine-start.ogg"), c.starts ? 1u : 0u);
    EXPECT_EQ(w.audio.countPlays("sounds/machine-run.ogg"), c.starts ? 1u : 0u);
    EXPECT_EQ(w.get<engine::Particles>("Powder").isPlaying(), c.starts);
  }
}

// The label fits 12 minus frame / 50 in whole numbers, padded to two digits: frame 49 gives 12 - 0
// = 12, frame 50 gives 11, frame 150 gives 09 and frame 600 gives 00. Marks such as 49 and 50 sit
// on both sides of a change, so a count that is off by one fails.
TEST(PowerOn, CountdownLabelCountsFramesWhateverTheFrameDuration) {
  struct Mark {
    int frame;
    const char* text;
  } marks[] = {{1, "12"}, {2, "12"}, {49, "12"}, {50, "11"}, {51, "11"}, {150, "09"}, {599, "01"}, {600, "00"}};
  for (float dt : {1.0f / 60, 1.0f / 30}) {
    SCOPED_TRACE("frame seconds " + std::to_string(dt));
    HeadlessWorld w;
    w.loadText(washingtest::rig());
    w->step(dt);  // later steps keep this frame duration
    w.step();
    readyToWash(w);
    w.press(kPower);
    // The press has already run frame 1, so the start lies one frame back. With 599 more steps the
    // run measures 600 * dt: 10 seconds at 1/60, 20 at 1/30.
    double started = w->gameTime() - dt;
    int frame = 1;
    for (auto& m : marks) {
      w.step(m.frame - frame);
      frame = m.frame;
      EXPECT_EQ(w.get<engine::TextLabel>("Display").text, m.text) << "frame " << m.frame;
    }
    EXPECT_EQ(power(w).time, 600);
    EXPECT_EQ(stateOf(w, "Run"), 0);  // the wash ended in its frame 600
    EXPECT_NEAR(w->gameTime() - started, 600 * dt, 1e-3);
  }
}

// Thing2 goes with WashB: state 1 there while WashA stays 0 shows that the load animation follows
// the thing inside. Figure is still 0 because it changes at the end of the wash.
TEST(PowerOn, DuringAWashTheRunningAndLoadAnimationsShowAndThePowderPlaysOnLayer1) {
  HeadlessWorld w;
  start(w);
  readyToWash(w, "Thing2");
  w.press(kPower);
  w.step(100);
  EXPECT_EQ(stateOf(w, "Run"), 1);
  EXPECT_EQ(stateOf(w, "WashA"), 0);
  EXPECT_EQ(stateOf(w, "WashB"), 1);
  EXPECT_EQ(stateOf(w, "Figure"), 0);
  auto& powder = w.get<engine::Particles>("Powder");
  EXPECT_TRUE(powder.isPlaying());
  EXPECT_EQ(powder.layer, "Layer1");
  EXPECT_EQ(powder.order, 10);
  EXPECT_TRUE(w.get<engine::SoundSource>("Power").isPlaying());
}

TEST(PowerOn, EndActionsRepeatUntilTheDoorOpensThenBothThingsAreReleased) {
  for (const char* inside : {"Thing1", "Thing2"}) {
    SCOPED_TRACE(inside);
    HeadlessWorld w;
    start(w);
    readyToWash(w, inside);
    w.press(kPower);
    w.step(599);
    const char* other = std::string(inside) == "Thing1" ? "Thing2" : "Thing1";
    EXPECT_TRUE(thing(w, inside).washed);
    EXPECT_FALSE(thing(w, other).washed);
    EXPECT_FALSE(w.get<CupDown>("Cup").onExist);
    EXPECT_FALSE(w.get<engine::SoundSource>("Power").isPlaying());
    // Waiting: undo each end action by hand; the next frame does it again.
    for (int i = 0; i < 30; ++i) {
      w.get<engine::Animator>("Figure").state = 0;
      w.obj("Figure").setPosition({0, 0, 0.3f});
      w.get<engine::Particles>("Powder").play();
      w.get<CupDown>("Cup").onExist = true;
      w.step();
      // The counter is held at 601 while waiting, however many frames pass. ASSERT ends the test
      // at the first wrong frame instead of repeating the failure up to 30 times.
      ASSERT_EQ(power(w).time, 601);
      EXPECT_FALSE(power(w).onChange);
      EXPECT_EQ(stateOf(w, "Figure"), 1);
      EXPECT_FLOAT_EQ(w.obj("Figure").position().x, -3);
      EXPECT_FLOAT_EQ(w.obj("Figure").position().y, -2);
      EXPECT_FLOAT_EQ(w.obj("Figure").position().z, 0.3f);
      EXPECT_FALSE(w.get<engine::Particles>("Powder").isPlaying());
      EXPECT_FALSE(w.get<CupDown>("Cup").onExist);
      EXPECT_TRUE(thing(w, inside).inMachine);
    }
    openDoor(w, true);  // the door switch comes before the button: its controller shows 1 this frame
    w.step();
    // The reset to 0 ends the waiting. Only inMachine is cleared with it; washed outlives the
    // release, because the things' completion check reads it later.
    EXPECT_EQ(power(w).time, 0);
    EXPECT_FALSE(thing(w, "Thing1").inMachine);
    EXPECT_FALSE(thing(w, "Thing2").inMachine);
    EXPECT_TRUE(thing(w, inside).washed);
    EXPECT_FALSE(thing(w, other).washed);
  }
}

TEST(PowerOn, AWashThatEndsWithNothingInsideMarksNothing) {
  HeadlessWorld w;
  start(w);
  readyToWash(w);
  w.press(kPower);
  w.step(100);
  // Taken out by hand at frame 101. The start conditions do not stop a running wash, so it still
  // reaches 1 + 100 + 499 = 600. What gets marked depends on inMachine at the end, while the
  // detergent is used up regardless.
  thing(w, "Thing1").inMachine = false;
  w.step(499);
  EXPECT_EQ(power(w).time, 600);
  EXPECT_FALSE(thing(w, "Thing1").washed);
  EXPECT_FALSE(thing(w, "Thing2").washed);
  EXPECT_FALSE(w.get<CupDown>("Cup").onExist);
  EXPECT_EQ(stateOf(w, "Figure"), 1);
  EXPECT_EQ(stateOf(w, "Run"), 0);
}

// Frame 599 (1 + 598) must still show nothing, and one step later both washed and Next must be
// set. Placing Power after the things in the rig would delay Next by a frame and break this.
TEST(PowerOn, SecondThingWashedShowsNextInTheSameFrame) {
  HeadlessWorld w;
  start(w);
  thing(w, "Thing1").washed = true;
  readyToWash(w, "Thing2");
  w.press(kPower);
  w.step(598);
  engine::Object* next = w->findPath("Next");
  EXPECT_FALSE(next->activeSelf());
  w.step();  // frame 600
  EXPECT_TRUE(thing(w, "Thing2").washed);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FLOAT_EQ(next->position().z, -7);
  EXPECT_TRUE(w.get<engine::SpriteDrawing>("Goalss").enabled);
}

// ---- CupDown ----

TEST(CupDown, PourRunsItsFramesAndLeavesDetergentIn) {
  // The cup's controller is at 2 by frame 2, Flow runs from 10 to 139, frame 150 sets the cup's
  // controller and picture to 0, and onChange drops one frame later, in 151. The marks take the
  // frames on both sides of each of the later changes.
  HeadlessWorld w;
  start(w);
  w.press(kCup);
  CupDown& cup = w.get<CupDown>("Cup");
  EXPECT_TRUE(cup.onExist);
  EXPECT_EQ(w.audio.countPlays("sounds/pour.ogg"), 1u);
  EXPECT_EQ(w.get<engine::SpriteDrawing>("Cup").sprite.path, "art/washing/cup-1.svg");  // picture 1 at the press
  struct Mark {
    int frame, flow, ready, picture;
    bool pouring;
  } marks[] = {{2, 0, 2, 2, true},    {9, 0, 2, 2, true},    {10, 1, 2, 2, true}, {139, 1, 2, 2, true},
               {140, 0, 2, 2, true},  {149, 0, 2, 2, true},  {150, 0, 0, 0, true}, {151, 0, 0, 0, false},
               {200, 0, 0, 0, false}};
  int frame = 1;
  for (auto& m : marks) {
    w.step(m.frame - frame);
    frame = m.frame;
    SCOPED_TRACE("frame " + std::to_string(m.frame));
    EXPECT_EQ(stateOf(w, "Flow"), m.flow);
    EXPECT_EQ(stateOf(w, "Cup"), m.ready);
    EXPECT_EQ(w.get<game::ChangeSprite>("Cup").state, m.picture);
    EXPECT_EQ(cup.onChange, m.pouring);
    if (m.pouring) {
      // The rig puts Swirl at (2, 2, 0.3) and gives the cup no target for it, so x and y come from
      // CupDown's side while the depth is kept.
      EXPECT_FLOAT_EQ(w.obj("Swirl").position().x, 0.5f);
      EXPECT_FLOAT_EQ(w.obj("Swirl").position().y, -0.1f);
      EXPECT_FLOAT_EQ(w.obj("Swirl").position().z, 0.3f);
    }
  }
  EXPECT_EQ(cup.time, 0);
  EXPECT_TRUE(cup.onExist);
  EXPECT_FALSE(cup.source->isPlaying());
}

TEST(CupDown, PressWhilePouringIsRefused) {
  HeadlessWorld w;
  start(w);
  w.press(kCup);
  w.release(kCup);
  w.step(48);
  w.tap(kCup);
  CupDown& cup = w.get<CupDown>("Cup");
  // Press 1, release 2, 48 steps to 50, then the tap's two frames make 52. A restarted pour would
  // show 2 here.
  EXPECT_EQ(cup.time, 52);  // the pour ran on
  EXPECT_EQ(w.audio.countPlays("sounds/pour.ogg"), 1u);
  w.step(98);
  EXPECT_TRUE(cup.onChange);  // frame 150 of the first press's pour
  w.step();
  EXPECT_FALSE(cup.onChange);
}

TEST(CupDown, PressCountsOnlyWhileReadyAndNeitherBlockerShows) {
  struct Case {
    const char* name;
    const char* animator;
    int state;
    bool pours;
  } cases[] = {{"ready", "Cup", 1, true},      {"poured out", "Cup", 0, false}, {"pouring", "Cup", 2, false},
               {"machine running", "Run", 1, false}, {"door open", "Door", 1, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    start(w);
    // The door is set through its switch, which needs a step to reach the Animator; the other
    // cases write the Animator directly.
    if (std::string(c.animator) == "Door") {
      openDoor(w, true);
      w.step();
    } else {
      w.get<engine::Animator>(c.animator).state = c.state;
    }
    w.tap(kCup);
    EXPECT_EQ(w.get<CupDown>("Cup").onExist, c.pours);
    EXPECT_EQ(w.get<CupDown>("Cup").onChange, c.pours);
    EXPECT_EQ(w.audio.countPlays("sounds/pour.ogg"), c.pours ? 1u : 0u);
  }
}

TEST(CupDown, TheGameNeverMakesTheCupReadyAgain) {
  HeadlessWorld w;
  start(w);
  w.tap(kCup);
  // Well past frame 151, so the refusal below cannot come from a pour still running. Clearing
  // onExist then does what the end of a wash does, and shows that using up the detergent does not
  // make the cup ready.
  w.step(200);
  w.get<CupDown>("Cup").onExist = false;
  w.tap(kCup);
  EXPECT_EQ(stateOf(w, "Cup"), 0);
  EXPECT_FALSE(w.get<CupDown>("Cup").onExist);
}

// ---- WashingWater ----

TEST(WashingWater, RunShowsWaterAndEndsOneHundredFiftyFramesAfterItsFirstPress) {
  HeadlessWorld w;
  start(w);
  w.press(kTap);
  EXPECT_EQ(w.audio.countPlays("sounds/click.wav"), 1u);
  EXPECT_EQ(w.audio.countPlays("sounds/water.ogg"), 1u);
  engine::Object& stream = w.obj("Stream");
  EXPECT_FLOAT_EQ(stream.position().x, 6.5f);
  EXPECT_FLOAT_EQ(stream.position().y, -1);
  EXPECT_FLOAT_EQ(stream.position().z, 0.5f);
  EXPECT_FLOAT_EQ(stream.localScale().z, 90);
  // Stream shows from frame 2 to 149 and Splash from 40 to 139. Frame 150 clears the stream and
  // the tap's picture, and onChange follows in 151.
  struct Mark {
    int frame, stream, splash, picture;
    bool running;
  } marks[] = {{2, 1, 0, 1, true},   {39, 1, 0, 1, true},   {40, 1, 1, 1, true},   {59, 1, 1, 1, true},
               {60, 1, 1, 1, true},  {139, 1, 1, 1, true},  {140, 1, 0, 1, true},  {149, 1, 0, 1, true},
               {150, 0, 0, 0, true}, {151, 0, 0, 0, false}, {170, 0, 0, 0, false}};
  int frame = 1;
  for (auto& m : marks) {
    // A press runs a frame itself, so mark 60 takes one step fewer: 60 - 59 - 1 = 0 steps, and the
    // press is frame 60.
    w.step(m.frame - frame - (m.frame == 60 ? 1 : 0));
    if (m.frame == 60) {  // a second press while running, in frame 60 of the run
      // Moved away so that the second press can be seen to place it. That press plays both sounds
      // again, yet the marks at 140 and 150 still count from the first press: the run is not
      // restarted.
      stream.setPositionXY(0, 0);
      w.press(kTap);
      EXPECT_EQ(w.audio.countPlays("sounds/water.ogg"), 2u);
      EXPECT_EQ(w.audio.countPlays("sounds/click.wav"), 2u);
      EXPECT_FLOAT_EQ(stream.position().x, 6.5f);  // placed again
    }
    frame = m.frame;
    SCOPED_TRACE("frame " + std::to_string(m.frame));
    EXPECT_EQ(stateOf(w, "Stream"), m.stream);
    EXPECT_EQ(stateOf(w, "Splash"), m.splash);
    EXPECT_EQ(w.get<game::ChangeSprite>("Tap").state, m.picture);
    EXPECT_EQ(w.get<WashingWater>("Tap").onChange, m.running);
    EXPECT_EQ(stateOf(w, "Tub"), 1);  // never set back
  }
  EXPECT_FALSE(w.get<WashingWater>("Tap").source->isPlaying());
}
