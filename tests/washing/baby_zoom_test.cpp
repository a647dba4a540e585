// The baby zoom: end scales, the per-frame move, interrupted zooms and repeated presses.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/headless_world.h"
#include "washing/baby_zoom.h"

using game::ZoomInBaby;
using game::ZoomOutBaby;
using testsupport::HeadlessWorld;

namespace {

// The two buttons name each other as partners. The baby stands away from x = 0, so a zoom that
// disturbed its x would show.
const char* kScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Baby", "position": [-3, 1, 0]},
  {"name": "In", "position": [4, -3], "components": [{"type": "Collider"}, {"type": "ZoomInBaby", "baby": "Baby", "zoomOut": "Out"}]},
  {"name": "Out", "position": [6, -3], "components": [{"type": "Collider"}, {"type": "ZoomOutBaby", "baby": "Baby", "zoomIn": "In"}]}
]})";
// These must match the positions of "In" and "Out" in the scene, as presses reach the buttons only
// through their colliders.
constexpr engine::Vec2 kIn{4, -3}, kOut{6, -3};

struct Track {
  std::vector<engine::Vec3> scale, position;
};

/// Steps `frames` frames (the first one given by `first`, e.g. a press) and records the baby.
Track run(HeadlessWorld& w, int frames) {
  Track t;
  engine::Object& b = w.obj("Baby");
  for (int i = 0; i < frames; ++i) {
    // Each sample is taken after its step, so entry 0 is the state one frame after the call.
    w.step();
    t.scale.push_back(b.localScale());
    t.position.push_back(b.position());
  }
  return t;
}

}  // namespace

TEST(BabyZoom, ZoomInGrowsToTwoMovingDownAndZoomOutComesBack) {
  HeadlessWorld w;
  w.loadText(kScene);
  w.step();
  engine::Object& baby = w.obj("Baby");
  w.press(kIn);  // the press frame is the first zoom frame: scale 1.02, no move yet
  EXPECT_NEAR(baby.localScale().x, 1.02f, 1e-5);
  EXPECT_FLOAT_EQ(baby.localScale().z, 2);  // the depth scale grows by 1 per frame
  EXPECT_FLOAT_EQ(baby.position().y, 1);
  // The press frame already counts as one. The cap of 100 ends the loop if the scale never gets to
  // 2.
  int frames = 1;
  while (baby.localScale().x < 2 && frames < 100) {
    float y = baby.position().y;
    w.step();
    ++frames;
    if (baby.localScale().x < 2) {
      EXPECT_NEAR(y - baby.position().y, 0.04f, 1e-5);
    }
  }
  // From 1 to 2 in steps of 0.02 is 50 frames; rounding in the float sum may shift the arrival by
  // one.
  EXPECT_NEAR(frames, 50, 1);
  EXPECT_EQ(baby.localScale(), (engine::Vec3{2, 2, 1}));
  float bottom = baby.position().y;
  // Every frame but the press frame moves the baby by 0.04: with 50 frames that is 49 moves, 1.96
  // in all, which puts y at -0.96.
  EXPECT_NEAR(bottom, 1 - 0.04f * float(frames - 1), 1e-4);
  // At the limit every frame re-applies the change and the limit: nothing moves.
  run(w, 20);
  EXPECT_EQ(baby.localScale(), (engine::Vec3{2, 2, 1}));
  EXPECT_FLOAT_EQ(baby.position().y, bottom);
  // Reaching the limit clears the held move, which is why the 20 extra frames left y alone.
  EXPECT_EQ(w.get<ZoomInBaby>("In").translate, (engine::Vec3{0, 0, 0}));

  w.release(kIn);
  w.press(kOut);
  // Starting one zoom stops the partner, so the two never pull at the baby together.
  EXPECT_FALSE(w.get<ZoomInBaby>("In").onScale);
  EXPECT_TRUE(w.get<ZoomOutBaby>("Out").onScale);
  // 80 frames are well beyond the 50 or so the way down took, so the end state is reached.
  run(w, 80);
  EXPECT_EQ(baby.localScale(), (engine::Vec3{1, 1, 1}));
  // The tolerance leaves room for one 0.04 step of difference between the way down and the way up.
  EXPECT_NEAR(baby.position().y, 1, 0.05f);  // up again by about what it went down
  EXPECT_GT(baby.position().y, bottom + 1.8f);
  EXPECT_FLOAT_EQ(baby.position().x, -3);
  EXPECT_FLOAT_EQ(baby.position().z, 0);
}

TEST(BabyZoom, InterruptedZoomKeepsItsMoveForTheNextPress) {
  HeadlessWorld w;
  w.loadText(kScene);
  w.step();
  engine::Object& baby = w.obj("Baby");
  w.tap(kIn);  // press + release: two zoom frames
  // Ten zoom frames bring the scale to about 1.2, far from the limit that would clear the held
  // move.
  run(w, 8);
  // The held move is stored as a positive amount although zooming in lowers the baby.
  EXPECT_EQ(w.get<ZoomInBaby>("In").translate, (engine::Vec3{0, 0.04f, 0}));
  w.tap(kOut);
  EXPECT_FALSE(w.get<ZoomInBaby>("In").onScale);
  EXPECT_EQ(w.get<ZoomInBaby>("In").translate, (engine::Vec3{0, 0.04f, 0}));  // kept
  run(w, 3);
  // Taken right before the press, so the differences below belong to that single frame.
  float y = baby.position().y;
  float sx = baby.localScale().x;
  w.press(kIn);  // first frame of the new zoom moves by the kept 0.04
  EXPECT_FALSE(w.get<ZoomOutBaby>("Out").onScale);
  EXPECT_NEAR(y - baby.position().y, 0.04f, 1e-5);
  EXPECT_NEAR(baby.localScale().x, sx + 0.02f, 1e-5);
}

TEST(BabyZoom, ZoomInOnABabyAlreadyAtTwoOrMoreSnapsToTwoMovingOnlyByTheHeldMove) {
  struct Case {
    float startScale;
    engine::Vec3 held;
  };
  // The last case starts with a held move, as an interrupted zoom would leave it: its one frame
  // lowers y from 1 to 0.96, then the limit sets the scale to 2 and clears the move.
  const Case cases[] = {{2.0f, {0, 0, 0}}, {2.5f, {0, 0, 0}}, {3.0f, {0, 0.04f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startScale);
    HeadlessWorld w;
    w.loadText(kScene);
    w.step();
    engine::Object& baby = w.obj("Baby");
    baby.setLocalScale({c.startScale, c.startScale, 1});
    w.get<ZoomInBaby>("In").translate = c.held;
    w.press(kIn);
    EXPECT_EQ(baby.localScale(), (engine::Vec3{2, 2, 1}));
    EXPECT_NEAR(baby.position().y, 1 - c.held.y, 1e-6);
    EXPECT_EQ(w.get<ZoomInBaby>("In").translate, (engine::Vec3{0, 0, 0}));
  }
}

TEST(BabyZoom, PressingTheActiveButtonAgainChangesNothing) {
  // Each call plays in a world of its own, so the two tracks differ only in the second tap.
  auto track = [](bool pressAgain) {
    HeadlessWorld w;
    w.loadText(kScene);
    w.step();
    w.tap(kIn);
    Track a = run(w, 10);
    // A tap takes two frames, so the other branch steps two as well; otherwise the later samples
    // would be offset against each other. Neither branch records these frames.
    if (pressAgain)
      w.tap(kIn);
    else
      w.step(2);
    // With 2 + 10 + 2 frames before them, these 50 run past the limit, so the comparison covers
    // the arrival at scale 2 too.
    Track b = run(w, 50);
    a.scale.insert(a.scale.end(), b.scale.begin(), b.scale.end());
    a.position.insert(a.position.end(), b.position.begin(), b.position.end());
    return a;
  };
  Track once = track(false), twice = track(true);
  // Exact equality is meant: both runs do the same float steps in the same order.
  EXPECT_EQ(once.scale, twice.scale);
  EXPECT_EQ(once.position, twice.position);
}

TEST(BabyZoom, AMissingPartnerStillStartsTheOwnZoom) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Baby"},
    {"name": "In", "position": [4, -3], "components": [{"type": "Collider"}, {"type": "ZoomInBaby", "baby": "Baby"}]}]})");
  w.step();
  w.press(kIn);
  // Comparing the whole log also shows that the missing partner is reported once and that nothing
  // else was logged.
  EXPECT_EQ(w.log(), (std::vector<std::string>{"engine: ZoomInBaby on \"In\" (pressed): missing reference \"zoomOut\""}));
  EXPECT_TRUE(w.get<ZoomInBaby>("In").onScale);
  EXPECT_GT(w.obj("Baby").localScale().x, 1);
}
