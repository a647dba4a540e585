// Screen fitting and the small scene behaviours: camera aspect, back-key toggle, font sizes
// by screen width, drawing order, timed removals and particle-effect removal.
#include <gtest/gtest.h>

#include <string>

#include "shell/screen_fitting.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {
// Aspect 1.0 makes the view square, which the font sizes below depend on and which lets the aspect
// tests see a change.
const char* kCamera = R"({"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "aspect": 1.0}]})";

// `objects` is one or more JSON objects separated by commas, without a comma at the end. It must
// not be empty, since a comma always follows the camera.
std::string withCamera(const std::string& objects) { return std::string(R"({"objects": [)") + kCamera + "," + objects + "]}"; }
}  // namespace

TEST(ScreenText, FontSizeFollowsTheViewWidthEachFrameRoundingHalvesToEven) {
  // The camera's view is square here: on a screen of another shape it is the smaller side.
  struct Case {
    int width, height;  // the screen
    float autoScale, scale;
  };
  // The size is the base (22 or 30) times view width / 800, then rounded. For 1280 that is 35.2,
  // so 35, and exactly 48. For 1920 it is 52.8, so 53, and exactly 72.
  const Case cases[] = {
      {800, 800, 22, 30},  {1280, 1280, 35, 48}, {1920, 1920, 53, 72}, {2560, 2560, 70, 96},
      {1000, 1000, 28, 38},  // 27.5 -> 28 and 37.5 -> 38: the even neighbour above
      {600, 600, 16, 22},    // 16.5 -> 16: the even neighbour below
      {120, 120, 3, 4},      // 3.3 -> 3 and 4.5 -> 4
      {2000, 600, 16, 22},   // a wide screen: the view is 600 wide, bands beside it
      {800, 1400, 22, 30},   // turned: the view is the whole width
  };
  // One world serves all rows, so each size must be worked out afresh from the current width. The
  // fontSize 5 in the scene must have no influence, and neither may the size from the row before.
  HeadlessWorld w;
  w.loadText(withCamera(R"(
    {"name": "Small", "components": [{"type": "ScreenText", "text": "a", "fontSize": 5}, {"type": "AutoScaleGuitext"}]},
    {"name": "Big", "components": [{"type": "ScreenText", "text": "b", "fontSize": 5}, {"type": "ScaleGuiText"}]})"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    w->setScreenSize(c.width, c.height);  // a turned device: the next frame follows
    w.step();
    EXPECT_EQ(w.get<engine::ScreenText>("Small").fontSize, c.autoScale);
    EXPECT_EQ(w.get<engine::ScreenText>("Big").fontSize, c.scale);
  }
  for (const Case& c : cases) {
    // The function takes the width of the view, which equals the screen width only in the square
    // rows or where the view fills the width. Other shapes are left to the loop above.
    if (c.width != c.height) continue;
    EXPECT_EQ(game::fontSizeForWidth(c.width, 22), c.autoScale);
    EXPECT_EQ(game::fontSizeForWidth(c.width, 30), c.scale);
  }
}

TEST(Camera, AutoFullAndFollowSetTheMainCameraAspectBeforeTheirFirstFrame) {
  struct Case {
    const char* behaviour;
    float expected;
  };
  // Each behaviour appears once without its field, giving the default of 5:3, and once with a
  // value of its own.
  const Case cases[] = {
      {R"({"type": "CamareAutoFull"})", 1.6666666f},
      {R"({"type": "CamareAutoFull", "myAspect": 2})", 2},
      {R"({"type": "CameraFollow"})", 1.6666666f},
      {R"({"type": "CameraFollow", "scalesize": 1.25})", 1.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    HeadlessWorld w;
    w.loadText(withCamera(std::string(R"({"name": "Fitter", "components": [)") + c.behaviour + "]}"));
    // Loading alone leaves the camera as the scene set it. The new aspect arrives with the first
    // step.
    EXPECT_FLOAT_EQ(w->mainCamera()->aspect, 1.0f);
    w.step();
    EXPECT_FLOAT_EQ(w->mainCamera()->aspect, c.expected);
    // The pointer mapping follows: the right edge of the screen is halfHeight × aspect away.
    w->queueInput({engine::InputEvent::Kind::PointerMove, float(w->screenWidth()), 0});
    // Queued input is taken in during a step, so the pointer position is not current before it.
    w.step();
    EXPECT_NEAR(w->pointerWorld().x, 5 * c.expected, 1e-4);
  }
}

// "Idle" has the same behaviour without an action, so every back press also checks that a missing
// object is accepted without a log entry.
TEST(CameraFollow, BackKeyTogglesItsObjectAndTwoPressesRestoreIt) {
  HeadlessWorld w;
  w.loadText(withCamera(R"(
    {"name": "Menu", "active": false},
    {"name": "Fitter", "components": [{"type": "CameraFollow", "action": "Menu"}]},
    {"name": "Idle", "components": [{"type": "CameraFollow"}]})"));
  // The pointer is kept for the whole test, which is fine because the object is only switched on
  // and off and the scene never changes.
  engine::Object* menu = w->findPath("Menu");
  w.step(3);
  EXPECT_FALSE(menu->activeSelf());
  w.back();
  EXPECT_TRUE(menu->activeSelf());
  // The toggle must answer the key press itself. If it ran in every frame, these five steps would
  // flip the menu an odd number of times and leave it closed.
  w.step(5);
  EXPECT_TRUE(menu->activeSelf());  // only the frame of the key
  w.back();
  EXPECT_FALSE(menu->activeSelf());
  for (auto& l : w.log()) ADD_FAILURE() << l;  // the one without an object stays quiet
}

// The order applies only with IsSortLayer and the removal only with IsDestroy. The last row sets
// both and gets both.
TEST(SortingLayer, SetsTheOrderOfItsDrawingWhenCreatedAndRemovesItsObjectLater) {
  struct Case {
    const char* name;
    std::string drawing;
    std::string fields;
    int order;        // order of the drawing after load
    int removedAt;    // frame after which the object is gone; 0 = stays
  };
  const std::string sprite = R"({"type": "Sprite", "image": "art/common/star.svg", "order": 3})";
  const std::string particles = R"({"type": "Particles", "order": 3})";
  const std::string label = R"({"type": "Label", "text": "hi", "order": 3})";
  const Case cases[] = {
      {"sprite", sprite, R"("IsSortLayer": true, "layer": 7)", 7, 0},
      {"particles", particles, R"("IsSortLayer": true, "layer": -2)", -2, 0},
      {"world text", label, R"("IsSortLayer": true, "layer": 12)", 12, 0},
      {"flag off", sprite, R"("IsSortLayer": false, "layer": 7)", 3, 0},
      {"removed after half a second", sprite, R"("IsDestroy": true, "timeLife": 0.5)", 3, 30},
      {"sorted and removed at once", sprite, R"("IsSortLayer": true, "layer": 1, "IsDestroy": true)", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    w.loadText(withCamera(R"({"name": "Thing", "components": [)" + c.drawing + R"(, {"type": "SortingLayer", )" +
                          c.fields + "}]}"));
    engine::Object& o = w.obj("Thing");
    // Read before any step, so the order must be in place as soon as the scene is loaded. Each row
    // has just one kind of drawing, so only one of the three lookups finds something.
    int order = 0;
    if (auto* s = o.find<engine::SpriteDrawing>()) order = s->order;
    if (auto* p = o.find<engine::Particles>()) order = p->order;
    if (auto* t = o.find<engine::TextLabel>()) order = t->order;
    EXPECT_EQ(order, c.order);
    if (c.removedAt == 0) {
      w.step(200);
      EXPECT_NE(w.tryObj("Thing"), nullptr);
    } else {
      // Half a second is 30 frames, and the object is gone after frame 30. Without timeLife the
      // row has removedAt 1: no step is made here, and the first frame removes the object.
      w.step(c.removedAt - 1);
      EXPECT_NE(w.tryObj("Thing"), nullptr);
      w.step();
      EXPECT_EQ(w.tryObj("Thing"), nullptr);
    }
  }
}

// The time starts at the first frame, so 0.5 s ends in frame 31, one frame later than the same
// time in SortingLayer.
TEST(TimeLife, RemovesItsObjectAfterItsTimeCountedFromTheFirstFrame) {
  struct Case {
    const char* time;
    int lastFrameAlive;  // the first frame is frame 1
  };
  // 0.01 s is less than one frame, yet the object still lives through its first frame and goes in
  // the second.
  const Case cases[] = {
      {"0", 90},     // 0 means 1.5 s: due at frame 1 + 90
      {"0.01", 1},   // due within frame 2
      {"0.5", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    HeadlessWorld w;
    w.loadText(withCamera(std::string(R"({"name": "Puff", "components": [{"type": "TimeLife", "time": )") + c.time +
                          "}], \"children\": [{\"name\": \"Kid\"}]}"));
    w.step(c.lastFrameAlive);
    EXPECT_NE(w.tryObj("Puff"), nullptr);
    w.step();
    EXPECT_EQ(w.tryObj("Puff"), nullptr);
    // Children go together with their parent.
    EXPECT_EQ(w->findPath("Puff/Kid"), nullptr);
  }
}

TEST(TimeLife, GameStopHoldsTheRemoval) {
  HeadlessWorld w;
  w.loadText(withCamera(R"({"name": "Puff", "components": [{"type": "TimeLife", "time": 0.5}]})"));
  w.step(10);
  w->holdGameStop("test");
  // Frames during a game stop don't count: 10 before it and 20 after make 30, when the object must
  // still be there, and the next one removes it. Counting the 200 would have removed it long
  // before.
  w.step(200);
  EXPECT_NE(w.tryObj("Puff"), nullptr);
  w->releaseGameStop("test");
  w.step(20);
  EXPECT_NE(w.tryObj("Puff"), nullptr);
  w.step();
  EXPECT_EQ(w.tryObj("Puff"), nullptr);
}

TEST(DestroyParticle, PressRemovesTheEffectsInOrderAndKeepsTheirObjects) {
  HeadlessWorld w;
  std::string fx;
  // Each effect ends with a comma so that the next object can follow directly. With "playOnAwake"
  // they all run from the start.
  for (int i = 1; i <= 5; ++i)
    fx += R"({"name": "Fx)" + std::to_string(i) +
          R"(", "components": [{"type": "Particles", "sprites": ["art/common/bubble.svg"], "rate": 30, "loop": true, "playOnAwake": true}]},)";
  w.loadText(withCamera(fx + R"(
    {"name": "Popper", "components": [{"type": "Collider", "size": [2, 2]},
      {"type": "DestroyParticle", "particel1": "Fx1", "particel2": "Fx2", "particel3": "Fx3", "particel4": "Fx4", "particel5": "Fx5"}]},
    {"name": "Broken", "position": [5, 0], "components": [{"type": "Collider", "size": [2, 2]},
      {"type": "DestroyParticle", "particel1": "Fx1", "particel2": "Fx2", "particel4": "Fx4", "particel5": "Fx5"}]})"));
  // Lets the effects fill up first, since finding them empty later would prove nothing if they had
  // never had particles.
  w.step(30);
  for (int i = 1; i <= 5; ++i) ASSERT_FALSE(w.get<engine::Particles>("Fx" + std::to_string(i)).particles().empty());

  // The references are followed in order and the press stops at the first missing one, so Fx1 and
  // Fx2 are already gone while Fx4 is still playing.
  w.tap({5, 0});  // particel3 is empty: the first two go, the rest stays
  EXPECT_EQ(w.log(), (std::vector<std::string>{
                         "engine: DestroyParticle on \"Broken\" (pressed): missing reference \"particel3\""}));
  EXPECT_FALSE(w.get<engine::Particles>("Fx1").isPlaying());
  EXPECT_TRUE(w.get<engine::Particles>("Fx4").isPlaying());

  // This one has all five references. Two of its effects were already removed by the press before,
  // which must not keep it from reaching the other three.
  w.tap({0, 0});
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    auto& p = w.get<engine::Particles>("Fx" + std::to_string(i));
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.particles().empty());
    // Only the effect goes; its object stays in the scene.
    EXPECT_NE(w.tryObj("Fx" + std::to_string(i)), nullptr);
  }
  // A removed effect shows nothing again: not on a play, not when its object wakes up.
  auto& fx2 = w.get<engine::Particles>("Fx2");
  fx2.play();
  // Waking an object normally starts an effect with "playOnAwake", so this is the likeliest way
  // for a removed one to come back.
  w.obj("Fx3").setActive(false);
  w.obj("Fx3").setActive(true);
  w.step(30);
  EXPECT_TRUE(fx2.particles().empty());
  EXPECT_TRUE(w.get<engine::Particles>("Fx3").particles().empty());
  engine::DrawList list;
  w->drawList(list);
  // Nothing else in the scene has a picture, so a single item in the list would have to come from
  // one of the effects.
  EXPECT_TRUE(list.items.empty());
}

TEST(SplitCircle, HoldsItsReferenceAndDoesNothing) {
  HeadlessWorld w;
  w.loadText(withCamera(R"({"name": "Bubble"}, {"name": "Split", "components": [{"type": "SplitCircle", "bubble": "Bubble"}]})"));
  w.step(10);
  // The name in the scene is resolved to the object itself, even though nothing is done with it
  // afterwards.
  EXPECT_EQ(w.get<game::SplitCircle>("Split").bubble.get(), &w.obj("Bubble"));
  EXPECT_TRUE(w.log().empty());
}
