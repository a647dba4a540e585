// Window pixels to world and back through the main camera on windows of several shapes: the
// 5:3 view is fitted at one scale and centred, the pointer hits what is drawn under it, and a
// press in a band beside the view hits nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/probe.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

/// Window shapes and where the view lies in each (pixels, from the upper left).
struct Shape {
  int width, height;
  float viewX, viewY, viewWidth, viewHeight;
};
const Shape kShapes[] = {
    {1280, 768, 0, 0, 1280, 768},        // 5:3, no bands
    {800, 480, 0, 0, 800, 480},
    {2401, 1081, 299.67f, 0, 1801.67f, 1081},  // a 20:9 phone: bands left and right
    {1920, 1200, 0, 24, 1920, 1152},     // 16:10: thin bands above and below
    {1280, 1024, 0, 128, 1280, 768},     // 5:4
    {412, 915, 0, 333.9f, 412, 247.2f},  // held upright
};

std::string name(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

const char* kCameraAt = R"({"objects": [{"name": "Main Camera", "position": [0.5, -1, -10], "components": [{"type": "Camera"}]}]})";

}  // namespace

TEST(ScreenMapping, ViewPointsToWorldAndBackOnEveryShape) {
  struct Point {
    float fx, fy;  // fraction of the view, from its upper left
    float wx, wy;  // world point for a camera at (0.5, -1), half height 5, aspect 5:3
  };
  const Point points[] = {
      {0, 0, 0.5f - 25.0f / 3, 4},  {1, 1, 0.5f + 25.0f / 3, -6}, {0.5f, 0.5f, 0.5f, -1},
      {0.25f, 0.75f, 0.5f - 25.0f / 6, -3.5f},
  };
  for (const Shape& shape : kShapes) {
    HeadlessWorld w(enginetest::probeRegistry());
    w.loadText(kCameraAt);
    w->setScreenSize(shape.width, shape.height);
    const engine::ScreenRect view = w->view();
    EXPECT_NEAR(view.x, shape.viewX, 0.05) << name(shape);
    EXPECT_NEAR(view.y, shape.viewY, 0.05) << name(shape);
    EXPECT_NEAR(view.width, shape.viewWidth, 0.05) << name(shape);
    EXPECT_NEAR(view.height, shape.viewHeight, 0.05) << name(shape);
    EXPECT_NEAR(view.width / view.height, 5.0 / 3.0, 1e-4) << name(shape);
    for (const Point& p : points) {
      SCOPED_TRACE(name(shape) + " at " + std::to_string(p.fx) + "," + std::to_string(p.fy));
      const float sx = shape.viewX + p.fx * shape.viewWidth, sy = shape.viewY + p.fy * shape.viewHeight;
      w->queueInput({engine::InputEvent::Kind::PointerMove, sx, sy});
      w.step();
      engine::Vec3 at = w->pointerWorld(-10);
      EXPECT_NEAR(at.x, p.wx, 1e-3);
      EXPECT_NEAR(at.y, p.wy, 1e-3);
      EXPECT_FLOAT_EQ(at.z, -20);  // the camera's depth plus the screen depth
      engine::Vec2 back = w->worldToScreen({p.wx, p.wy, 0});
      EXPECT_NEAR(back.x, sx, 2e-2);
      EXPECT_NEAR(back.y, sy, 2e-2);
    }
  }
}

TEST(ScreenMapping, APointerInABandCountsAsAtTheViewsNearestEdge) {
  HeadlessWorld w(enginetest::probeRegistry());
  w.loadText(kCameraAt);
  w->setScreenSize(2401, 1081);  // bands of 299.7 pixels left and right
  w->queueInput({engine::InputEvent::Kind::PointerMove, 20, 540.5f});
  w.step();
  EXPECT_NEAR(w->pointerWorld().x, 0.5f - 25.0f / 3, 1e-3);
  EXPECT_NEAR(w->pointerWorld().y, -1, 1e-3);
  w->setScreenSize(412, 915);  // turned: bands above and below
  w->queueInput({engine::InputEvent::Kind::PointerMove, 103, 900});
  w.step();
  EXPECT_NEAR(w->pointerWorld().x, 0.5f - 25.0f / 6, 1e-3);
  EXPECT_NEAR(w->pointerWorld().y, -6, 1e-3);
}

TEST(ScreenMapping, ThePointerHitsWhatIsDrawnUnderItAndNothingInABand) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(name(shape));
    HeadlessWorld w(enginetest::probeRegistry());
    // A target in the view, and one parked beyond its right edge (in the band of a wide
    // window, where nothing of the world is drawn).
    w.loadText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Target", "position": [6, -3.5], "components": [{"type": "Probe", "quiet": true}, {"type": "Collider", "size": [0.5, 0.5]}]},
      {"name": "Parked", "position": [9.5, 0], "components": [{"type": "Probe", "quiet": true}, {"type": "Collider", "size": [2, 12]}]}]})");
    w->setScreenSize(shape.width, shape.height);
    const engine::Vec2 at = w->worldToScreen({6, -3.5f, 0});
    // 6 / 8.333 of the half width right of the centre, 3.5 / 5 of the half height down.
    EXPECT_NEAR(at.x, shape.viewX + (0.5f + 0.5f * 6 / (25.0f / 3)) * shape.viewWidth, 0.05);
    EXPECT_NEAR(at.y, shape.viewY + (0.5f + 0.5f * 3.5f / 5) * shape.viewHeight, 0.05);
    auto tap = [&](float x, float y) {
      w.clearLog();
      w->queueInput({engine::InputEvent::Kind::PointerDown, x, y});
      w->queueInput({engine::InputEvent::Kind::PointerUp, x, y});
      w.step();
    };
    tap(at.x, at.y);
    EXPECT_TRUE(w.logged("Target.p:clicked"));
    // Half a unit off is off the area at every size.
    tap(at.x + 0.5f * shape.viewWidth / (50.0f / 3), at.y);
    EXPECT_FALSE(w.logged("Target.p:pressed"));
    // Every band takes no press, even over the world beyond the view.
    if (shape.viewX > 1) {
      tap(shape.width - shape.viewX / 2, shape.height / 2.0f);
      EXPECT_FALSE(w.logged("Parked.p:pressed"));
      tap(shape.viewX / 2, shape.height / 2.0f);
      EXPECT_FALSE(w.logged(":pressed"));
    }
    if (shape.viewY > 1) {
      tap(shape.width * 0.56f, shape.viewY / 2);
      EXPECT_FALSE(w.logged(":pressed"));
    }
  }
}
