// Window pixels to world and back through the main camera at several window sizes: the view
// is stretched over the whole window (no bars), and the pointer hits what is drawn there.
#include <gtest/gtest.h>

#include <string>

#include "engine/probe.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

TEST(ScreenMapping, PixelsToWorldAtThreeWindowSizes) {
  struct Point {
    float fx, fy;      // fraction of the window, from the upper left
    float wx, wy;      // world point for a camera at (0.5, -1), half height 5, aspect 5:3
  };
  const Point points[] = {
      {0, 0, 0.5f - 25.0f / 3, 4},  {1, 1, 0.5f + 25.0f / 3, -6}, {0.5f, 0.5f, 0.5f, -1},
      {0.25f, 0.75f, 0.5f - 25.0f / 6, -3.5f},
  };
  const int sizes[][2] = {{800, 480}, {1280, 768}, {1000, 1000}};
  for (auto& size : sizes) {
    HeadlessWorld w(enginetest::probeRegistry());
    w.loadText(R"({"objects": [{"name": "Main Camera", "position": [0.5, -1, -10], "components": [{"type": "Camera"}]}]})");
    w->setScreenSize(size[0], size[1]);
    for (const Point& p : points) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " at " + std::to_string(p.fx) + "," +
                   std::to_string(p.fy));
      float sx = p.fx * float(size[0]), sy = p.fy * float(size[1]);
      w->queueInput({engine::InputEvent::Kind::PointerMove, sx, sy});
      w.step();
      engine::Vec3 at = w->pointerWorld(-10);
      EXPECT_NEAR(at.x, p.wx, 1e-4);
      EXPECT_NEAR(at.y, p.wy, 1e-4);
      EXPECT_FLOAT_EQ(at.z, -20);  // the camera's depth plus the screen depth
      EXPECT_FLOAT_EQ(w->pointerWorld(-2).z, -12);
      engine::Vec2 back = w->worldToScreen({p.wx, p.wy, 0});
      EXPECT_NEAR(back.x, sx, 1e-2);
      EXPECT_NEAR(back.y, sy, 1e-2);
    }
  }
}

TEST(ScreenMapping, ThePointerHitsTheObjectDrawnUnderItAtEverySize) {
  const int sizes[][2] = {{800, 480}, {1280, 768}, {600, 900}};
  for (auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    HeadlessWorld w(enginetest::probeRegistry());
    w.loadText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Target", "position": [6, -3.5], "components": [{"type": "Probe", "quiet": true}, {"type": "Collider", "size": [0.5, 0.5]}]}]})");
    w->setScreenSize(size[0], size[1]);
    // 6 / 8.333 of the half width right of the centre, 3.5 / 5 of the half height down.
    float sx = (0.5f + 0.5f * 6 / (25.0f / 3)) * float(size[0]);
    float sy = (0.5f + 0.5f * 3.5f / 5) * float(size[1]);
    w.clearLog();
    w->queueInput({engine::InputEvent::Kind::PointerDown, sx, sy});
    w->queueInput({engine::InputEvent::Kind::PointerUp, sx, sy});
    w.step();
    EXPECT_TRUE(w.logged("Target.p:clicked"));
    w.clearLog();
    // Half a unit off is off the area at every size.
    float off = 0.5f / (25.0f / 3) * 0.5f * float(size[0]);
    w->queueInput({engine::InputEvent::Kind::PointerDown, sx + off, sy});
    w->queueInput({engine::InputEvent::Kind::PointerUp, sx + off, sy});
    w.step();
    EXPECT_FALSE(w.logged("Target.p:pressed"));
  }
}
