// A headless screenshot of a scene: the pixels show each sprite where the model puts it, in
// the model's order, at window sizes of several shapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "backend/sdl/offscreen_renderer.h"
#include "engine/probe.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

// Pads to eight digits, so a failed comparison prints green as 00ff00ff and not as a decimal
// number.
std::string hex(std::uint32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08x", c);
  return buffer;
}

/// A flat square picture of `px` pixels.
std::string square(int px, const char* colour) {
  std::string n = std::to_string(px);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n + "\" height=\"" + n + "\" viewBox=\"0 0 " + n + " " +
         n + "\"><rect x=\"0\" y=\"0\" width=\"" + n + "\" height=\"" + n + "\" fill=\"" + colour + "\"/></svg>";
}

// Packed as 0xRRGGBBAA at full alpha. kBackground is the blue that both scenes' cameras set as [0,
// 0, 1].
constexpr std::uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kYellow = 0xffff00ff, kBackground = 0x0000ffff;

}  // namespace

// Reads single pixels back at world points whose colour follows from the scene's numbers, so a
// wrong position, scale, order or view mapping fails at a named probe.
TEST(Screenshot, PixelsShowTheSpritesWhereTheModelSaysTheyAre) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("art"));
  // A hundred pixels make one world unit: red at x 2 spans 1.5 to 2.5, green at 2.5 spans 2 to 3,
  // and they overlap between 2 and 2.5.
  std::ofstream(dir.file("art/red.svg")) << square(100, "#ff0000");
  std::ofstream(dir.file("art/green.svg")) << square(100, "#00ff00");
  std::ofstream(dir.file("art/yellow.svg")) << square(50, "#ffff00");
  HeadlessWorld w(enginetest::probeRegistry(), dir.path());
  // Red is nearer the camera than green, so sorting by depth would put it on top; green's order of
  // 1 has to win. Yellow's centre takes in its parent's scale: -3 + 2 × 0.5 = -2.
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [1, 0, -10], "components": [{"type": "Camera", "background": [0, 0, 1]}]},
    {"name": "Green", "position": [2.5, 1, 5], "components": [{"type": "Sprite", "image": "art/green.svg", "order": 1}]},
    {"name": "Red", "position": [2, 1, -5], "components": [{"type": "Sprite", "image": "art/red.svg"}]},
    {"name": "Holder", "position": [-3, -2], "scale": 2, "children": [
      {"name": "Yellow", "position": [0.5, 0], "scale": [2, 1], "components": [{"type": "Sprite", "image": "art/yellow.svg", "layer": "Background"}]}]}
  ]})");
  w.step();
  struct Probe {
    float x, y;
    std::uint32_t colour;
    const char* what;
  };
  // Each point lies at least 0.1 units from the nearest sprite edge, which leaves room for cutting
  // its position to whole pixels.
  const Probe probes[] = {
      {1.7f, 1, kRed, "red alone"},
      {2.3f, 1, kGreen, "the overlap: green has the larger order, whatever the depth"},
      {2.9f, 1.4f, kGreen, "green alone"},
      {3.2f, 1, kBackground, "right of green"},
      {2, 1.7f, kBackground, "above red"},
      // Yellow: 0.5 units drawn at world scale (4, 2) = 2 × 1 units, centred at (-2, -2).
      {-2.9f, -2, kYellow, "yellow's left end"},
      {-1.1f, -2.4f, kYellow, "yellow's lower right"},
      {-3.2f, -2, kBackground, "left of yellow"},
      {-2, -2.7f, kBackground, "below yellow"},
  };
  const int sizes[][2] = {{1000, 600}, {640, 640}, {1280, 720}};
  for (auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    // The world and the renderer get the same size, so the pixel worldToScreen names is the one to
    // read in the shot.
    w->setScreenSize(size[0], size[1]);
    engine::DrawList list;
    w->drawList(list);
    engine::sdl::OffscreenRenderer shot(size[0], size[1], dir.path());
    shot.draw(list, [&](std::uint64_t id) { return w->runtimeImage(id); });
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.what);
      // Pixel positions come from the model's own conversion, so the same world points serve every
      // window shape.
      engine::Vec2 px = w->worldToScreen({p.x, p.y, 0});
      EXPECT_EQ(hex(shot.pixelAt(int(px.x), int(px.y))), hex(p.colour));
    }
    std::string png = dir.file("shot.png");
    ASSERT_TRUE(shot.savePng(png));
    EXPECT_GT(std::filesystem::file_size(png), 100u);
  }
}

// One renderer serves all the draws, so anything left over from an earlier frame would show at the
// old place.
TEST(Screenshot, AMovedObjectIsDrawnAtItsNewPlaceInTheNextFrame) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("art"));
  std::ofstream(dir.file("art/red.svg")) << square(100, "#ff0000");
  HeadlessWorld w(enginetest::probeRegistry(), dir.path());
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "background": [0, 0, 1]}]},
    {"name": "Red", "position": [-4, 0], "components": [{"type": "Sprite", "image": "art/red.svg"}]}]})");
  w->setScreenSize(800, 480);
  engine::sdl::OffscreenRenderer shot(800, 480, dir.path());
  // Draws a whole new frame from the world's present state on each call, then reads one pixel of
  // it.
  auto colourAt = [&](float x, float y) {
    engine::DrawList list;
    w->drawList(list);
    shot.draw(list, [&](std::uint64_t id) { return w->runtimeImage(id); });
    engine::Vec2 px = w->worldToScreen({x, y, 0});
    return hex(shot.pixelAt(int(px.x), int(px.y)));
  };
  w.step();
  EXPECT_EQ(colourAt(-4, 0), hex(kRed));
  EXPECT_EQ(colourAt(4, 0), hex(kBackground));
  w.obj("Red").setPositionXY(4, 0);
  // The move is followed by one step before drawing; the places are eight units apart, so the
  // one-unit sprite cannot cover both.
  w.step();
  EXPECT_EQ(colourAt(-4, 0), hex(kBackground));
  EXPECT_EQ(colourAt(4, 0), hex(kRed));
}
