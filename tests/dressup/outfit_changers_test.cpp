// Outfit changers: picture numbers by page, the page read on arrival, the copy's flight and
// growth, copies of copies, the arrival burst and sounds, make-up, and the boot countdown.
#include <gtest/gtest.h>

#include <string>

#include "dressup/outfit_changers.h"
#include "support/headless_world.h"

using game::ChangeBoot;
using game::ChangeSprite;
using testsupport::HeadlessWorld;

namespace {

// The pop belongs to the press and the sparkle to the arrival, so counting them apart tells how
// far a copy got. The paths must match the ones written into the changers below.
const char* kPop = "sounds/pop.ogg";
const char* kSparkle = "sounds/sparkle.ogg";

// Builds a JSON array of numbered picture paths: a count of 2 gives prefix0.svg and prefix1.svg,
// each in quotes, and a count of 0 gives an empty array.
std::string pictures(const std::string& prefix, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? ", \"" : "\"") + prefix + std::to_string(i) + ".svg\"";
  return "[" + s + "]";
}

/// A part at the top, a target 8 units right of the icon, page buttons, the burst, and one
/// icon (on a shelf) carrying `changer`; its own switch has the two page pictures.
/// "$PART" in `changer` stands for the part's switch, "$ITEM" for the icon's own switch.
std::string sceneWith(std::string changer) {
  auto put = [&changer](const std::string& key, const std::string& value) {
    // Replaces every occurrence of the key. The loop starts its search from the beginning each
    // time, so it ends only because no value contains its own key.
    for (auto at = changer.find(key); at != std::string::npos; at = changer.find(key))
      changer.replace(at, key.size(), value);
  };
  // The values bring their own quotes, so the placeholders must stand unquoted in the changer's
  // text. Each names an object by its path and then the component on it.
  put("$PART", "\"Part:ChangeSprite\"");
  put("$ITEM", "\"Shelf/Icon:ChangeSprite\"");
  // The part holds hair-0 to hair-12 whichever changer is put in, so skirt, clothes and boot tests
  // expect hair pictures too. Picture 12 is the highest one needed: state 5 on page 1 gives 5 + 7.
  // The icon has no position of its own and so sits at the shelf's (-3, 0).
  return R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
    {"name": "Part", "components": [{"type": "Sprite", "image": "art/dressup/hair-0.svg"},
                                    {"type": "ChangeSprite", "sprites": )" +
         pictures("art/dressup/hair-", 13) + R"(}]},
    {"name": "Target", "position": [5, 0, 0]},
    {"name": "PageUp", "position": [-6, -4, 0], "components": [{"type": "Collider"}, {"type": "ButtonUp", "btnDown": "PageDown"}]},
    {"name": "PageDown", "position": [-4, -4, 0], "components": [{"type": "Collider"}, {"type": "ButtonDown", "btnUp": "PageUp"}]},
    {"name": "Shelf", "position": [-3, 0, 0], "children": [
      {"name": "Icon", "components": [
        {"type": "Sprite", "image": "art/dressup/icon-hair-page-0-0.svg", "layer": "Layer1"},
        {"type": "Collider"},
        {"type": "ChangeSprite", "sprites": ["art/dressup/icon-hair-page-0-0.svg", "art/dressup/icon-hair-page-0-1.svg"]},
        )" + changer + R"(]}]},
    {"name": "ColliderParticle", "position": [0, 3, 0], "components": [{"type": "Particles", "burst": 5, "rate": 0, "duration": 5}]},
    {"name": "Next", "position": [6, -4, 0], "components": [{"type": "Collider"}]},
    {"name": "Goals", "components": [{"type": "Sprite", "image": "art/dressup/goal-ribbon.svg"}, {"type": "Animator"}]},
    {"name": "GUIText", "components": [{"type": "ScreenText"}]}
  ]})";
}

std::string hair(int state) {
  return R"({"type": "ChangeHair", "hair": $PART, "itemHair": $ITEM, "btnUp": "PageUp", "btnDown": "PageDown",
             "gameObj": "Target", "choose": "sounds/pop.ogg", "colliderSound": "sounds/sparkle.ogg", "state": )" +
         std::to_string(state) + "}";
}
// Same shape as the hair changer, but its keys are "skirt" and "itemskirt", the latter without a
// capital inside; the test of missing switches relies on these exact spellings.
std::string skirt(int state) {
  return R"({"type": "ChangeSkirt", "skirt": $PART, "itemskirt": $ITEM, "btnUp": "PageUp", "btnDown": "PageDown",
             "gameObj": "Target", "choose": "sounds/pop.ogg", "colliderSound": "sounds/sparkle.ogg", "state": )" +
         std::to_string(state) + "}";
}
// Has no page buttons and no sounds, so the page cannot alter its number and its flight is silent.
std::string clothes(int state) {
  return R"({"type": "ChangeClothes", "clothes": $PART, "gameObj": "Target", "state": )" + std::to_string(state) + "}";
}
// The count is in frames, not seconds. The default of 1500 is the length over which the shown
// number falls from 15 to 0, one step per 100 frames.
std::string boot(int state, int count = 1500) {
  return R"({"type": "ChangeBoot", "boot": $PART, "gameObj": "Target", "choose": "sounds/pop.ogg",
             "colliderSound": "sounds/sparkle.ogg", "count": )" +
         std::to_string(count) + R"(, "state": )" + std::to_string(state) + "}";
}

// These points repeat positions written in the scene text above; if an object moves there, its
// constant has to follow or the taps will miss.
constexpr engine::Vec2 kIcon{-3, 0};
constexpr engine::Vec2 kPageUp{-6, -4};
constexpr engine::Vec2 kPageDown{-4, -4};
// 8 units at 5 units per second: 96 frames at most; arrival within 0.5 comes earlier.
constexpr int kFlightFrames = 100;

int partPicture(HeadlessWorld& w) { return w.get<ChangeSprite>("Part").state; }

// Reports the first engine line as a failure with its text, then returns false so that the
// caller's own expectation marks which case it belongs to. Other log lines are let through.
bool noEngineLines(HeadlessWorld& w) {
  for (auto& l : w.log())
    if (l.rfind("engine: ", 0) == 0) {
      ADD_FAILURE() << l;
      return false;
    }
  return true;
}

}  // namespace

struct PictureCase {
  const char* name;
  std::string changer;
  bool page1;
  int picture;
};

// The rule behind the table is state + 1 on page 0 and state + 7 on page 1, so hair 5 gives 6 or
// 12. Clothes and boots ignore the page: clothes 3 gives 4 even after the page has been turned.
TEST(OutfitChangers, ArrivalSetsThePictureByStateAndPage) {
  const PictureCase cases[] = {
      {"hair 0, page 0", hair(0), false, 1},      {"hair 5, page 0", hair(5), false, 6},
      {"hair 0, page 1", hair(0), true, 7},       {"hair 5, page 1", hair(5), true, 12},
      {"skirt 0, page 0", skirt(0), false, 1},    {"skirt 5, page 1", skirt(5), true, 12},
      {"clothes 3, any page", clothes(3), true, 4}, {"boot 5, any page", boot(5), true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    w.loadText(sceneWith(c.changer));
    w.step();
    if (c.page1) w.tap(kPageDown);
    w.tap(kIcon);
    w.step(kFlightFrames);
    EXPECT_EQ(partPicture(w), c.picture);
    EXPECT_EQ(w.get<engine::SpriteDrawing>("Part").sprite.path, "art/dressup/hair-" + std::to_string(c.picture) + ".svg");
    EXPECT_EQ(w.tryObj("Icon(Clone)"), nullptr);  // the copy removed itself
    EXPECT_TRUE(noEngineLines(w));
  }
}

TEST(OutfitChangers, PageIsReadWhenTheCopyArrivesNotWhenTheIconIsPressed) {
  for (bool startOnPage1 : {false, true}) {
    SCOPED_TRACE(startOnPage1 ? "turned to page 0 in flight" : "turned to page 1 in flight");
    HeadlessWorld w;
    w.loadText(sceneWith(hair(2)));
    w.step();
    if (startOnPage1) w.tap(kPageDown);
    w.tap(kIcon);
    // Twenty frames at 5 units a second cover about 1.7 of the 8 units, so the copy is still well
    // short of the target when the page is turned.
    w.step(20);
    ASSERT_NE(w.tryObj("Icon(Clone)"), nullptr);
    w.tap(startOnPage1 ? kPageUp : kPageDown);
    w.step(kFlightFrames);
    // State 2 gives 2 + 1 = 3 if page 0 is up on arrival and 2 + 7 = 9 if page 1 is. Reading the
    // page at the press would swap the two results.
    EXPECT_EQ(partPicture(w), startOnPage1 ? 3 : 9);
    // The icon on the shelf shows the page turned to.
    EXPECT_EQ(w.get<ChangeSprite>("Shelf/Icon").state, startOnPage1 ? 0 : 1);
  }
}

TEST(OutfitChangers, PageButtonsSwitchThePageAndPressingOneTwiceChangesNothing) {
  HeadlessWorld w;
  w.loadText(sceneWith(hair(0)));
  w.step(3);
  auto& icon = w.get<ChangeSprite>("Shelf/Icon");
  EXPECT_EQ(icon.state, 0);  // neither flag set: the page the scene starts with
  w.tap(kPageDown);
  // A button that toggled would be back on page 0 after this second tap; the state must stay 1.
  w.tap(kPageDown);
  EXPECT_EQ(icon.state, 1);
  // At most one of the two flags is set: pressing a button sets its own and clears its partner's,
  // which is how a changer can tell the page from them.
  EXPECT_TRUE(w.get<game::ButtonDown>("PageDown").chosen);
  EXPECT_FALSE(w.get<game::ButtonUp>("PageUp").chosen);
  w.tap(kPageUp);
  EXPECT_EQ(icon.state, 0);
  EXPECT_TRUE(w.get<game::ButtonUp>("PageUp").chosen);
  EXPECT_FALSE(w.get<game::ButtonDown>("PageDown").chosen);
}

TEST(OutfitChangers, CopyIsMadeAtTheTopOfTheSceneAndFliesOnLayer5) {
  HeadlessWorld w;
  w.loadText(sceneWith(hair(4)));
  w.step();
  w.press(kIcon);
  engine::Object& copy = w.obj("Icon(Clone)");
  EXPECT_EQ(copy.parent(), nullptr);
  auto& changer = *copy.find<game::ChangeHair>();
  EXPECT_EQ(changer.state, 4);  // editor fields copied
  // References to objects outside the icon still lead to the same object after copying, while the
  // one to the icon's own switch, checked next, must lead to the switch on the copy. Otherwise the
  // copy would work on the shelf's icon.
  EXPECT_EQ(changer.target.get(), &w.obj("Target"));
  EXPECT_EQ(changer.icon.get(), copy.find<ChangeSprite>());  // its own switch
  EXPECT_FLOAT_EQ(w.get<game::ChangeHair>("Shelf/Icon").pressPosition.x, -3);
  w.release(kIcon);
  EXPECT_EQ(copy.find<engine::SpriteDrawing>()->layer, "Layer5");
  EXPECT_EQ(w.obj("Shelf/Icon").find<engine::SpriteDrawing>()->layer, "Layer1");  // the icon stays as it is
  // Moving the shelf does not take the copy along.
  float x = copy.position().x;
  // This shifts the shelf by -4 and +2. The copy may move only by its own flight, 5/60 of a unit
  // to the right in one frame, and not at all in height.
  w.obj("Shelf").setPositionXY(-7, 2);
  w.step();
  EXPECT_NEAR(copy.position().x, x + 5.0f / 60, 1e-4);
  EXPECT_NEAR(copy.position().y, 0, 1e-4);
}

// Both cases last one second of flight but differ in frames, which separates what is done per
// frame from what is done per second.
struct GrowthCase {
  float frameSeconds;
  int frames;  // one second of flight
  float growth;
};

TEST(OutfitChangers, CopyGrowsPerFrameAndFliesPerSecond) {
  for (const GrowthCase& c : {GrowthCase{1.0f / 60, 60, 0.9f}, GrowthCase{1.0f / 30, 30, 0.45f}}) {
    SCOPED_TRACE(c.frames);
    HeadlessWorld w;
    w.loadText(sceneWith(clothes(0)));
    // This sets the frame length for the case; the later steps must keep it, since 30 frames make
    // a full second only at 1/30 each.
    w->step(c.frameSeconds);
    w.press(kIcon);  // made here; its flight starts next frame
    engine::Object& copy = w.obj("Icon(Clone)");
    w.step(c.frames);
    // Width and height grow by 0.015 a frame: 60 frames add 0.9 and 30 add 0.45, although the same
    // time has passed.
    EXPECT_NEAR(copy.localScale().x, 1 + c.growth, 1e-4);
    EXPECT_NEAR(copy.localScale().y, 1 + c.growth, 1e-4);
    // Depth grows by a whole 1 per frame, far faster than the other two: 61 after 60 frames, 31
    // after 30.
    EXPECT_NEAR(copy.localScale().z, 1 + c.frames, 1e-4);
    EXPECT_NEAR(copy.position().x, -3 + 5, 1e-3);  // comeBack 5 units per second
  }
}

TEST(OutfitChangers, CopyPressedInFlightMakesAFurtherCopyAndBothArrive) {
  HeadlessWorld w;
  w.loadText(sceneWith(boot(1)));
  w.step();
  w.tap(kIcon);
  w.step(20);
  // The copy has left the shelf by now, so its current position is read to make the tap land on it
  // and not on the icon.
  engine::Vec3 at = w.obj("Icon(Clone)").position();
  w.tap({at.x, at.y});
  // Copying adds the suffix to the name of whatever was pressed, so a copy of a copy carries it
  // twice and the two can be told apart.
  engine::Object* second = w.tryObj("Icon(Clone)(Clone)");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->parent(), nullptr);
  EXPECT_EQ(w.audio.countPlays(kPop), 2u);
  w.step(kFlightFrames);
  EXPECT_EQ(w.tryObj("Icon(Clone)"), nullptr);
  EXPECT_EQ(w.tryObj("Icon(Clone)(Clone)"), nullptr);
  EXPECT_EQ(w.audio.countPlays(kSparkle), 2u);
  // Both copies carry state 1, so the part ends on 1 + 1 = 2 whichever lands last.
  EXPECT_EQ(partPicture(w), 2);
  EXPECT_TRUE(noEngineLines(w));
}

TEST(OutfitChangers, ArrivalBurstsAtTheTargetAndANewCopyStopsIt) {
  HeadlessWorld w;
  w.loadText(sceneWith(hair(0)));
  w.step();
  auto& effect = w.get<engine::Particles>("ColliderParticle");
  w.tap(kIcon);
  EXPECT_EQ(w.audio.countPlays(kPop), 1u);
  EXPECT_EQ(w.audio.countPlays(kSparkle), 0u);
  w.step(kFlightFrames);
  // The burst lasts 5 seconds and at most about 1.7 have passed, so it is still playing here. That
  // matters for the end of the test, where it must stop because of the new copy and not by running
  // out.
  EXPECT_TRUE(effect.isPlaying());
  EXPECT_EQ(effect.layer, "Layer5");
  EXPECT_EQ(effect.order, 10);
  // The effect starts at (0, 3) in the scene, so finding it at (5, 0) shows that the arrival moved
  // it to the target.
  EXPECT_FLOAT_EQ(w.obj("ColliderParticle").position().x, 5);
  EXPECT_FLOAT_EQ(w.obj("ColliderParticle").position().y, 0);
  EXPECT_EQ(w.audio.countPlays(kSparkle), 1u);
  w.press(kIcon);
  EXPECT_TRUE(effect.isPlaying());  // the new copy stops it before its first frame
  w.step();
  EXPECT_FALSE(effect.isPlaying());
}

TEST(OutfitChangers, ClothesMakeNoSound) {
  HeadlessWorld w;
  w.loadText(sceneWith(clothes(2)));
  w.step();
  w.tap(kIcon);
  w.step(kFlightFrames);
  EXPECT_EQ(partPicture(w), 3);
  // The list of all clips is checked, not just the pop and the sparkle, so any other sound would
  // fail as well.
  EXPECT_TRUE(w.audio.clipsPlayed().empty());
}

TEST(OutfitChangers, UnreachableTargetKeepsTheCopyFlying) {
  HeadlessWorld w;
  w.loadText(sceneWith(clothes(2)));
  w.step();
  w.tap(kIcon);
  // The target is moved after the press, so the copy has to follow where it is now. In 100 frames
  // it covers roughly 8 of some 400 units.
  w.obj("Target").setPositionXY(400, 0);
  w.step(kFlightFrames);
  EXPECT_NE(w.tryObj("Icon(Clone)"), nullptr);
  // The part still has its starting picture, because it changes only on arrival.
  EXPECT_EQ(partPicture(w), 0);
}

// Hair and skirt share their code; each names a missing switch by its own scene-file key.
TEST(OutfitChangers, AMissingSwitchIsNamedByItsOwnKey) {
  struct Case {
    std::string changer;
    const char* type;
    const char* key;
  };
  auto without = [](std::string changer, const std::string& key) {
    // The 4 covers the two quotes, the colon and the space around the key; the 7 covers the
    // placeholder with its comma and space, as $PART and $ITEM are equally long. Searching with
    // the opening quote keeps "skirt" from matching inside "itemskirt". A key that is not there
    // makes erase throw.
    changer.erase(changer.find("\"" + key + "\": "), key.size() + 4 + 7);  // "key": $PART,
    return changer;
  };
  for (const Case& c : {Case{without(hair(0), "hair"), "ChangeHair", "hair"},
                        Case{without(hair(0), "itemHair"), "ChangeHair", "itemHair"},
                        Case{without(skirt(0), "skirt"), "ChangeSkirt", "skirt"},
                        Case{without(skirt(0), "itemskirt"), "ChangeSkirt", "itemskirt"}}) {
    SCOPED_TRACE(c.key);
    HeadlessWorld w;
    w.loadText(sceneWith(c.changer));
    w.step();
    w.press(kIcon);
    w.release(kIcon);
    w.step(kFlightFrames);
    const std::string said = std::string(c.type) + " on \"";
    // The key is looked for with its quotes, so a line about "itemskirt" cannot pass for one about
    // "skirt".
    const std::string missing = std::string("missing reference \"") + c.key + "\"";
    bool named = false;
    // Type and key must appear in the same line; two separate lines holding one each would not
    // count.
    for (auto& l : w.log()) named = named || (l.find(said) != std::string::npos && l.find(missing) != std::string::npos);
    EXPECT_TRUE(named) << "no line says " << said << "...: " << missing;
  }
}

TEST(OutfitChangers, MakeUpChangesThePictureOnThePressFrameWithoutCopyOrSound) {
  HeadlessWorld w;
  w.loadText(sceneWith(R"({"type": "MakeUp", "clothes": $PART, "state": 4})"));
  w.step();
  // Pressed without a release or further frames, because the change is due at the press: state 4
  // gives picture 5 at once, with no flight to wait for.
  w.press(kIcon);
  EXPECT_EQ(partPicture(w), 5);
  EXPECT_EQ(w.get<engine::SpriteDrawing>("Part").sprite.path, "art/dressup/hair-5.svg");
  EXPECT_EQ(w.tryObj("Icon(Clone)"), nullptr);
  EXPECT_TRUE(w.audio.clipsPlayed().empty());
  EXPECT_FALSE(w.get<engine::Particles>("ColliderParticle").isPlaying());
}

// ---- The boot countdown ----

struct CountdownCase {
  int frame;
  const char* text;
  bool over;
};

TEST(BootCountdown, CountsFramesFromFifteenToZeroThenShowsGoalAndNext) {
  HeadlessWorld w;
  w.loadText(sceneWith(boot(0)));
  // The number is the frames left divided by 100, rounded up: at frame 99 there are 1401 left,
  // which shows 15, and at frame 100 there are 1400, which shows 14. Past the end it stays at 0.
  const CountdownCase cases[] = {{1, "15", false},   {99, "15", false},  {100, "14", false}, {199, "14", false},
                                 {200, "13", false}, {1499, "1", false}, {1500, "0", true},  {1600, "0", true}};
  int frame = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    w.step(c.frame - frame);
    frame = c.frame;
    EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, c.text);
    auto& goal = w.get<engine::SpriteDrawing>("Goals");
    // The scene text leaves both the goal and "Next" switched on, so the early cases also show
    // that the changer hides them at the start.
    EXPECT_EQ(goal.enabled, c.over);
    EXPECT_EQ(w.obj("Next").activeSelf(), c.over);
    if (c.over) {
      EXPECT_EQ(goal.layer, "Layer5");
      EXPECT_EQ(goal.order, 100);
      // "Next" stands at (6, -4, 0) in the scene; the end of the countdown changes its depth
      // alone.
      EXPECT_EQ(w.obj("Next").position(), (engine::Vec3{6, -4, -7}));
      EXPECT_EQ(w.get<ChangeBoot>("Shelf/Icon").countShown, 0);
    }
  }
  EXPECT_TRUE(noEngineLines(w));
}

TEST(BootCountdown, TimeScaleDoesNotSlowTheCountdown) {
  HeadlessWorld w;
  w.loadText(sceneWith(boot(0)));
  // With the game held, anything measured in game time would stand still. The countdown takes one
  // off per frame, so 1500 frames still finish it.
  w->holdGameStop("test");
  w.step(1500);
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "0");
  EXPECT_TRUE(w.obj("Next").activeSelf());
}

TEST(BootCountdown, ABootCopyRestartsItsOwnCountdownWhileTheIconKeepsTheGoalShown) {
  HeadlessWorld w;
  w.loadText(sceneWith(boot(2)));
  w.step(1500);
  ASSERT_TRUE(w.obj("Next").activeSelf());
  w.press(kIcon);
  w.step();
  // The copy switched "Next" off before its first frame; the icon switched it on again, and
  // the copy, last in the frame, wrote its own fresh number.
  auto& copy = *w.obj("Icon(Clone)").find<ChangeBoot>();
  EXPECT_EQ(copy.countShown, 15);
  // A fresh 1500 less the copy's one frame; had it taken over the icon's finished count, it would
  // be at 0.
  EXPECT_EQ(copy.count, 1499);
  EXPECT_TRUE(copy.nextButton);
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "15");
  EXPECT_TRUE(w.obj("Next").activeSelf());
  EXPECT_TRUE(w.get<engine::SpriteDrawing>("Goals").enabled);
  w.step(kFlightFrames);
  // The copy's own number would be 14 by now. The icon's "0" is back because the copy has landed
  // and removed itself, so nothing writes after the icon any more.
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "0");
  EXPECT_EQ(partPicture(w), 3);
  EXPECT_TRUE(noEngineLines(w));
}

// The scene sets the countdown's length: "15" stands until its last 1500 frames, and a copy
// made on the way counts from the whole length again, not from what was left.
TEST(BootCountdown, TheScenesCountIsTheLengthAndACopyCountsItWhole) {
  HeadlessWorld w;
  w.loadText(sceneWith(boot(0, 4000)));
  // This leaves 1501 frames, which would round up to 16, but the text is capped at 15. After the
  // next 101 frames 1400 are left, which gives 14.
  w.step(2499);
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "15");
  w.step(101);
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "14");
  w.press(kIcon);
  w.step();
  // One less than the whole 4000. Copying the icon's running count would have given about 1400.
  EXPECT_EQ(w.obj("Icon(Clone)").find<ChangeBoot>()->count, 3999);
  // The press and the step after it each used one of the icon's last 1400 frames, so 1398 more
  // bring it exactly to frame 4000.
  w.step(1400 - 2);
  EXPECT_EQ(w.get<ChangeBoot>("Shelf/Icon").countShown, 0);
  EXPECT_TRUE(w.obj("Next").activeSelf());
}
