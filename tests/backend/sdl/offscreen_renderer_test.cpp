// The shared frame painter, seen through the offscreen renderer: where the world lands on
// the output, which image pixels show, order, mirroring, texts and bad input.
#include "backend/sdl/offscreen_renderer.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "backend/headless/headless_screen.h"
#include "engine/log.h"
#include "backend/sdl/sdl_test_files.h"

namespace {

using engine::Color;
using engine::DrawItem;
using engine::DrawList;
using engine::PixelRect;
using engine::Vec2;
using engine::sdl::OffscreenRenderer;
using namespace sdltest;

std::string hex(std::uint32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08x", c);
  return buffer;
}

DrawItem sprite(const std::string& path, Vec2 centre, Vec2 size, PixelRect region = {}, Color tint = {},
                float rotationDeg = 0) {
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.sprite.image.path = path;
  item.sprite.region = region;
  item.sprite.centre = centre;
  item.sprite.size = size;
  item.sprite.tint = tint;
  item.sprite.rotationDeg = rotationDeg;
  return item;
}

DrawItem text(const std::string& s, bool screen, Vec2 position, float size, Vec2 anchor, Color colour = {0, 0, 0, 1},
              Color outline = {1, 1, 1, 0}) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.text.text = s;
  item.text.screenSpace = screen;
  item.text.position = position;
  item.text.size = size;
  item.text.anchor = anchor;
  item.text.color = colour;
  item.text.outline = outline;
  return item;
}

DrawList frame(std::vector<DrawItem> items, Color background = {0, 0, 0, 1}) {
  DrawList list;
  list.camera.background = background;
  list.items = std::move(items);
  return list;
}

/// Pixels in [x0,x1)x[y0,y1) whose R, G and B are all below 96 (text ink on white).
int darkPixels(const OffscreenRenderer& r, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, r.width()), y1 = std::min(y1, r.height());
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint32_t c = r.pixelAt(x, y);
      if (channelOf(c, 24) < 96 && channelOf(c, 16) < 96 && channelOf(c, 8) < 96) ++n;
    }
  return n;
}

struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

InkBox inkBox(const OffscreenRenderer& r) {
  InkBox box;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      std::uint32_t c = r.pixelAt(x, y);
      if (channelOf(c, 24) < 96 && channelOf(c, 16) < 96 && channelOf(c, 8) < 96) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
  return box;
}

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writePng(content.file("art/red.png"), 8, 8, [](int, int) { return kRed; });
    writePng(content.file("art/green.png"), 8, 8, [](int, int) { return kGreen; });
    writePng(content.file("art/white.png"), 8, 8, [](int, int) { return kWhite; });
    writeQuadrants(content.file("art/quadrants.png"));
  }
  TempDir content;
};

// The default camera (centre 0,0; halfHeight 5; aspect 5/3) spans x -8.33..8.33 and
// y -5..5, fitted into every output at one scale and centred: a 2x2 sprite at (2, 1) stays
// square, in the same place of the view.
struct FitCase {
  int width, height;
  float left, top, right, bottom;  // expected pixel rectangle of the sprite
};

class FitTest : public OffscreenTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTest, SpriteKeepsItsShapeAndItsPlaceInTheView) {
  const FitCase c = GetParam();
  OffscreenRenderer r(c.width, c.height, content.path());
  r.draw(frame({sprite("art/red.png", {2, 1}, {2, 2})}), {});
  EXPECT_NEAR(c.right - c.left, c.bottom - c.top, 0.01);  // the table's own check: square
  const int cx = int((c.left + c.right) / 2), cy = int((c.top + c.bottom) / 2);
  const int l = int(c.left), t = int(c.top), rt = int(c.right), b = int(c.bottom);
  EXPECT_EQ(hex(r.pixelAt(cx, cy)), hex(kRed));
  for (auto [x, y] : {std::pair{l + 3, cy}, {rt - 3, cy}, {cx, t + 3}, {cx, b - 3}})
    EXPECT_EQ(hex(r.pixelAt(x, y)), hex(kRed)) << "inside at " << x << "," << y;
  for (auto [x, y] : {std::pair{l - 3, cy}, {rt + 3, cy}, {cx, t - 3}, {cx, b + 3}})
    EXPECT_EQ(hex(r.pixelAt(x, y)), hex(kBlack)) << "outside at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Outputs, FitTest,
                         ::testing::Values(FitCase{1280, 768, 716.8f, 230.4f, 870.4f, 384.0f},
                                           // 800x480 of view, bands of 160 above and below
                                           FitCase{800, 800, 448.0f, 304.0f, 544.0f, 400.0f},
                                           // 1800x1080 of view, bands of 60 beside it
                                           FitCase{1920, 1080, 1068.0f, 324.0f, 1284.0f, 540.0f},
                                           // upright: 412x247.2 of view from y 333.9
                                           FitCase{412, 915, 230.72f, 408.06f, 280.16f, 457.5f}),
                         [](const ::testing::TestParamInfo<FitCase>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

TEST_F(OffscreenTest, BandsContinueWhatSpansTheViewAndShowNothingElse) {
  // A backdrop whose left half is red and right half green, a little larger than the view;
  // a white sprite parked beyond the view's right edge, where a wide output has a band.
  writePng(content.file("art/halves.png"), 8, 2, [](int x, int) { return x < 4 ? kRed : kGreen; });
  OffscreenRenderer wide(1000, 300, content.path());  // view 500x300 from x 250
  const DrawItem backdrop = sprite("art/halves.png", {0, 0}, {17, 10.2f});
  const DrawItem parked = sprite("art/white.png", {10, 0}, {2, 2});
  wide.draw(frame({backdrop, parked}, {0, 0, 1, 1}), {});
  EXPECT_EQ(hex(wide.pixelAt(5, 150)), hex(kRed));     // the left band: the backdrop's left edge
  EXPECT_EQ(hex(wide.pixelAt(994, 150)), hex(kGreen)); // the right band: its right edge
  EXPECT_EQ(hex(wide.pixelAt(994, 2)), hex(kGreen));   // from top to bottom
  EXPECT_EQ(hex(wide.pixelAt(800, 150)), hex(kGreen)) << "what lies beyond the view shows in a band";
  // A veil over the view dims the bands too, in its turn: over the backdrop, under what comes
  // after it.
  wide.draw(frame({backdrop, sprite("art/white.png", {0, 0}, {16.8f, 10.1f}), parked}, {0, 0, 1, 1}), {});
  EXPECT_EQ(hex(wide.pixelAt(5, 150)), hex(kWhite));
  // Nothing spans the view: the bands are the camera's background.
  OffscreenRenderer tall(300, 600, content.path());  // view 300x180 from y 210
  tall.draw(frame({sprite("art/red.png", {0, 0}, {16, 9}), sprite("art/green.png", {0, 6}, {4, 2})}, {0, 0, 1, 1}), {});
  EXPECT_EQ(hex(tall.pixelAt(150, 300)), hex(kRed));
  EXPECT_EQ(hex(tall.pixelAt(150, 195)), hex(kBlue)) << "a sprite above the view shows in the band";
  EXPECT_EQ(hex(tall.pixelAt(150, 590)), hex(kBlue));
}

TEST_F(OffscreenTest, CameraCentreAndBackgroundFollowTheView) {
  OffscreenRenderer r(400, 240, content.path());
  DrawList list = frame({sprite("art/red.png", {10, 20}, {2, 2})}, {0, 0, 1, 1});
  list.camera.centre = {10, 20};
  r.draw(list, {});
  EXPECT_EQ(hex(r.pixelAt(200, 120)), hex(kRed));
  EXPECT_EQ(hex(r.pixelAt(5, 5)), hex(kBlue));
}

TEST_F(OffscreenTest, LaterItemsCoverEarlierOnes) {
  OffscreenRenderer r(1280, 768, content.path());
  // Overlap: x 0..1 (pixels 640..716); red alone left of it, green alone right of it.
  r.draw(frame({sprite("art/red.png", {0, 0}, {2, 2}), sprite("art/green.png", {1, 0}, {2, 2})}), {});
  EXPECT_EQ(hex(r.pixelAt(678, 384)), hex(kGreen));
  EXPECT_EQ(hex(r.pixelAt(600, 384)), hex(kRed));
  r.draw(frame({sprite("art/green.png", {1, 0}, {2, 2}), sprite("art/red.png", {0, 0}, {2, 2})}), {});
  EXPECT_EQ(hex(r.pixelAt(678, 384)), hex(kRed));
  EXPECT_EQ(hex(r.pixelAt(760, 384)), hex(kGreen));
}

// Probes at the quarter points of a 2x2 quad at the origin on 1280x768 (76.8 px per unit).
constexpr int kLeftX = 601, kRightX = 678, kUpperY = 345, kLowerY = 422;

struct RegionCase {
  const char* name;
  PixelRect region;  // origin at the image's lower left corner
  std::uint32_t upperLeft, lowerRight;
};

class RegionTest : public OffscreenTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionTest, ShowsTheChosenPixels) {
  const RegionCase c = GetParam();
  OffscreenRenderer r(1280, 768, content.path());
  r.draw(frame({sprite("art/quadrants.png", {0, 0}, {2, 2}, c.region)}), {});
  EXPECT_EQ(hex(r.pixelAt(kLeftX, kUpperY)), hex(c.upperLeft));
  EXPECT_EQ(hex(r.pixelAt(kRightX, kLowerY)), hex(c.lowerRight));
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionTest,
                         ::testing::Values(RegionCase{"whole", {0, 0, 16, 16}, kRed, kYellow},
                                           RegionCase{"empty_is_whole", {}, kRed, kYellow},
                                           RegionCase{"right_half", {8, 0, 8, 16}, kGreen, kYellow},
                                           RegionCase{"lower_left", {0, 0, 8, 8}, kBlue, kBlue},
                                           RegionCase{"upper_left", {0, 8, 8, 8}, kRed, kRed},
                                           RegionCase{"upper_right", {8, 8, 8, 8}, kGreen, kGreen}),
                         [](const ::testing::TestParamInfo<RegionCase>& i) { return std::string(i.param.name); });

struct OrientationCase {
  const char* name;
  Vec2 size;
  float rotationDeg;
  std::uint32_t upperLeft, upperRight, lowerLeft, lowerRight;
};

class OrientationTest : public OffscreenTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(OrientationTest, MirrorsAndTurnsCounterClockwise) {
  const OrientationCase c = GetParam();
  OffscreenRenderer r(1280, 768, content.path());
  r.draw(frame({sprite("art/quadrants.png", {0, 0}, c.size, {}, {}, c.rotationDeg)}), {});
  EXPECT_EQ(hex(r.pixelAt(kLeftX, kUpperY)), hex(c.upperLeft));
  EXPECT_EQ(hex(r.pixelAt(kRightX, kUpperY)), hex(c.upperRight));
  EXPECT_EQ(hex(r.pixelAt(kLeftX, kLowerY)), hex(c.lowerLeft));
  EXPECT_EQ(hex(r.pixelAt(kRightX, kLowerY)), hex(c.lowerRight));
}

INSTANTIATE_TEST_SUITE_P(Orientations, OrientationTest,
                         ::testing::Values(OrientationCase{"upright", {2, 2}, 0, kRed, kGreen, kBlue, kYellow},
                                           OrientationCase{"mirrored_across", {-2, 2}, 0, kGreen, kRed, kYellow, kBlue},
                                           OrientationCase{"mirrored_upside_down", {2, -2}, 0, kBlue, kYellow, kRed, kGreen},
                                           OrientationCase{"mirrored_both_ways", {-2, -2}, 0, kYellow, kBlue, kGreen, kRed},
                                           OrientationCase{"turned_90", {2, 2}, 90, kGreen, kYellow, kRed, kBlue},
                                           OrientationCase{"turned_minus_90", {2, 2}, -90, kBlue, kRed, kYellow, kGreen}),
                         [](const ::testing::TestParamInfo<OrientationCase>& i) { return std::string(i.param.name); });

TEST_F(OffscreenTest, TintMultipliesAndAlphaBlends) {
  OffscreenRenderer r(1280, 768, content.path());
  r.draw(frame({sprite("art/white.png", {-2, 0}, {2, 2}, {}, {1, 0, 0, 1}),
                sprite("art/white.png", {2, 0}, {2, 2}, {}, {0, 1, 1, 0.5f})}),
         {});
  EXPECT_EQ(hex(r.pixelAt(486, 384)), hex(kRed));
  EXPECT_TRUE(near(r.pixelAt(793, 384), 0x008080ff, 3)) << hex(r.pixelAt(793, 384));
}

TEST_F(OffscreenTest, SvgIsRasterisedAtItsOnScreenSize) {
  // A long comment first: type sniffing would not find the <svg tag.
  const std::string svg = "<?xml version=\"1.0\"?>\n<!--" + std::string(6000, '.') +
                          "-->\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                          "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
                          "<rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0000ff\"/>"
                          "<rect x=\"10\" y=\"0\" width=\"1\" height=\"20\" fill=\"#000000\"/></svg>";
  content.write("art/flag.svg", svg);
  OffscreenRenderer r(1280, 768, content.path());
  DrawItem whole = sprite("art/flag.svg", {0, 0}, {4, 2});
  whole.sprite.image.imageWidth = 40;
  whole.sprite.image.imageHeight = 20;
  r.draw(frame({whole}, {1, 1, 1, 1}), {});
  // 7.68 screen pixels per image pixel; quad x 486.4..793.6.
  EXPECT_EQ(hex(r.pixelAt(520, 384)), hex(kRed));
  EXPECT_EQ(hex(r.pixelAt(760, 384)), hex(kBlue));
  // The 1-pixel black stripe (image x 10..11, screen 563.2..570.9) stays sharp: a small
  // raster stretched up would blur it into red.
  for (int x : {565, 567, 569}) EXPECT_TRUE(near(r.pixelAt(x, 384), kBlack, 30)) << x << ": " << hex(r.pixelAt(x, 384));

  DrawItem rightHalf = whole;
  rightHalf.sprite.region = {20, 0, 20, 20};
  rightHalf.sprite.size = {2, 2};
  r.draw(frame({rightHalf}, {1, 1, 1, 1}), {});
  EXPECT_EQ(hex(r.pixelAt(kLeftX, kUpperY)), hex(kBlue));
  EXPECT_EQ(hex(r.pixelAt(kRightX, kLowerY)), hex(kBlue));

  // Declared size unknown: the SVG's own size is used.
  DrawItem undeclared = sprite("art/flag.svg", {0, 0}, {4, 2});
  r.draw(frame({undeclared}, {1, 1, 1, 1}), {});
  EXPECT_EQ(hex(r.pixelAt(520, 384)), hex(kRed));
  EXPECT_EQ(hex(r.pixelAt(760, 384)), hex(kBlue));
}

TEST(SvgRasterBucket, NeverSmallerThanAskedAndBounded) {
  int previous = 0;
  for (float px = 0.5f; px < 6000; px *= 1.07f) {
    const int edge = engine::sdl::svgRasterBucket(px);
    EXPECT_GE(edge, std::min(px, 4096.0f)) << px;
    EXPECT_LE(edge, std::max(px + 32, px * 1.25f + 1)) << px;  // at most one step up
    EXPECT_GE(edge, previous) << px;
    previous = edge;
  }
  // Neighbouring sizes share a raster (a resize does not rasterise every frame).
  EXPECT_EQ(engine::sdl::svgRasterBucket(301), engine::sdl::svgRasterBucket(319));
  EXPECT_EQ(engine::sdl::svgRasterBucket(1300), engine::sdl::svgRasterBucket(1400));
}

TEST_F(OffscreenTest, RuntimeImagesComeFromTheLookup) {
  engine::RuntimeImage a{7, 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  engine::RuntimeImage b{7, 1, 1, {0, 255, 0, 255}};
  const engine::RuntimeImage* current = &a;
  auto lookup = [&](std::uint64_t id) { return id == 7 ? current : nullptr; };
  DrawItem item = sprite("", {0, 0}, {2, 2});
  item.sprite.image.runtimeImage = 7;

  OffscreenRenderer r(1280, 768, content.path());
  r.draw(frame({item}), lookup);
  EXPECT_EQ(hex(r.pixelAt(kLeftX - 20, kUpperY - 20)), hex(kRed));  // row 0 is the top
  EXPECT_EQ(hex(r.pixelAt(kRightX + 20, kUpperY - 20)), hex(kGreen));
  EXPECT_EQ(hex(r.pixelAt(kLeftX - 20, kLowerY + 20)), hex(kBlue));
  EXPECT_EQ(hex(r.pixelAt(kRightX + 20, kLowerY + 20)), hex(kWhite));

  current = &b;  // same id, new pixels (a fresh download)
  r.draw(frame({item}), lookup);
  EXPECT_EQ(hex(r.pixelAt(kLeftX - 20, kUpperY - 20)), hex(kGreen));

  engine::startLogCapture();
  current = nullptr;
  engine::RuntimeImage shortPixels{8, 4, 4, {1, 2, 3}};
  DrawItem broken = item;
  broken.sprite.image.runtimeImage = 8;
  auto lookup2 = [&](std::uint64_t id) { return id == 8 ? &shortPixels : current; };
  r.draw(frame({item, broken}), lookup2);
  r.draw(frame({item, broken}), lookup2);
  auto lines = engine::stopLogCapture();
  EXPECT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(hex(r.pixelAt(640, 384)), hex(kBlack));
}

TEST_F(OffscreenTest, MissingImageLogsOnceAndTheRestStillDraws) {
  OffscreenRenderer r(1280, 768, content.path());
  engine::startLogCapture();
  DrawList list = frame({sprite("art/nowhere.png", {0, 0}, {2, 2}), sprite("art/nowhere.svg", {0, 0}, {2, 2}),
                         sprite("art/red.png", {3, 0}, {2, 2})});
  r.draw(list, {});
  r.draw(list, {});
  auto lines = engine::stopLogCapture();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("engine: "), std::string::npos);
  EXPECT_NE(lines[0].find("art/nowhere.png"), std::string::npos);
  EXPECT_NE(lines[1].find("art/nowhere.svg"), std::string::npos);
  EXPECT_EQ(hex(r.pixelAt(640, 384)), hex(kBlack));
  EXPECT_EQ(hex(r.pixelAt(870, 384)), hex(kRed));
}

TEST_F(OffscreenTest, UndecodableImageLogsOnce) {
  content.write("art/broken.png", "not a png at all");
  content.write("art/broken.svg", "<html>no svg here</html>");
  OffscreenRenderer r(320, 200, content.path());
  engine::startLogCapture();
  DrawList list = frame({sprite("art/broken.png", {0, 0}, {2, 2}), sprite("art/broken.svg", {0, 0}, {2, 2})});
  r.draw(list, {});
  r.draw(list, {});
  auto lines = engine::stopLogCapture();
  EXPECT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(hex(r.pixelAt(160, 100)), hex(kBlack));
}

TEST_F(OffscreenTest, CameraWithoutExtentDrawsOnlyTheBackground) {
  OffscreenRenderer r(320, 200, content.path());
  DrawList list = frame({sprite("art/red.png", {0, 0}, {20, 20})}, {0, 0, 1, 1});
  list.camera.halfHeight = 0;
  engine::startLogCapture();
  r.draw(list, {});
  auto lines = engine::stopLogCapture();
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(hex(r.pixelAt(160, 100)), hex(kBlue));
}

struct AnchorCase {
  const char* name;
  Vec2 anchor;
  bool left, right, above, below;  // where ink is expected around the anchor point
};

class ScreenTextTest : public OffscreenTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(ScreenTextTest, InkSitsOnTheAnchoredSide) {
  const AnchorCase c = GetParam();
  OffscreenRenderer r(1280, 768, content.path());
  // Screen position (0.5, 0.25): pixel (640, 576), y counted from the bottom.
  r.draw(frame({text("Wäsche", true, {0.5f, 0.25f}, 40, c.anchor)}, {1, 1, 1, 1}), {});
  const int ax = 640, ay = 576, reach = 200, margin = 6;
  EXPECT_EQ(darkPixels(r, ax - reach, ay - reach, ax - margin, ay + reach) > 0, c.left);
  EXPECT_EQ(darkPixels(r, ax + margin, ay - reach, ax + reach, ay + reach) > 0, c.right);
  EXPECT_EQ(darkPixels(r, ax - reach, ay - reach, ax + reach, ay - margin) > 0, c.above);
  EXPECT_EQ(darkPixels(r, ax - reach, ay + margin, ax + reach, ay + reach) > 0, c.below);
}

INSTANTIATE_TEST_SUITE_P(Anchors, ScreenTextTest,
                         ::testing::Values(AnchorCase{"lower_left", {0, 0}, false, true, true, false},
                                           AnchorCase{"upper_right", {1, 1}, true, false, false, true},
                                           AnchorCase{"centre", {0.5f, 0.5f}, true, true, true, true}),
                         [](const ::testing::TestParamInfo<AnchorCase>& i) { return std::string(i.param.name); });

TEST_F(OffscreenTest, WorldTextSizeIsALineHeightAndKeepsItsShapeWithTheWorld) {
  OffscreenRenderer wide(1280, 768, content.path());  // 76.8 px per unit both ways
  OffscreenRenderer square(800, 800, content.path());  // 48 px per unit both ways
  DrawList list = frame({text("Socks", false, {1, -1}, 1, {0.5f, 0.5f})}, {1, 1, 1, 1});
  wide.draw(list, {});
  square.draw(list, {});
  const InkBox a = inkBox(wide), b = inkBox(square);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Letters fill part of the line: between a third and all of 76.8 px.
  EXPECT_GT(a.height(), 0.33 * 76.8);
  EXPECT_LT(a.height(), 76.8);
  // Centred on the anchor: world (1, -1) is pixel (716.8, 460.8) on the wide output.
  EXPECT_NEAR((a.left + a.right) / 2.0, 716.8, 4);
  EXPECT_NEAR((a.top + a.bottom) / 2.0, 460.8, 12);
  EXPECT_NEAR(double(b.width()) / a.width(), 48.0 / 76.8, 0.06);
  EXPECT_NEAR(double(b.height()) / a.height(), 48.0 / 76.8, 0.08);
}

TEST_F(OffscreenTest, OutlineIsDrawnUnderTheFill) {
  OffscreenRenderer r(640, 400, content.path());
  r.draw(frame({text("Tidy", true, {0.5f, 0.5f}, 48, {0.5f, 0.5f}, {1, 0, 0, 1})}, {1, 1, 1, 1}), {});
  EXPECT_EQ(darkPixels(r, 0, 0, 640, 400), 0);  // red only
  r.draw(frame({text("Tidy", true, {0.5f, 0.5f}, 48, {0.5f, 0.5f}, {1, 0, 0, 1}, {0, 0, 0, 1})}, {1, 1, 1, 1}), {});
  EXPECT_GT(darkPixels(r, 0, 0, 640, 400), 0);
  // The outline's glyphs contain the fill's: red survives only if the fill is on top.
  int red = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) red += near(r.pixelAt(x, y), kRed, 40);
  EXPECT_GT(red, 100);
}

TEST_F(OffscreenTest, SavedPngReadsBackWithTheFrame) {
  OffscreenRenderer r(320, 200, content.path());
  r.draw(frame({sprite("art/red.png", {0, 0}, {2, 2})}, {0, 0, 1, 0.5f}), {});
  const std::string path = content.file("shots/frame.png");
  ASSERT_TRUE(r.savePng(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 320);
  EXPECT_EQ(rgba->h, 200);
  auto at = [&](int x, int y) {
    auto* p = static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  };
  EXPECT_EQ(hex(at(160, 100)), hex(kRed));
  EXPECT_EQ(hex(at(5, 5) | 0xff), hex(kBlue));
  EXPECT_EQ(at(5, 5) & 0xff, 0xffu);  // screenshots are opaque
  SDL_FreeSurface(rgba);

  engine::startLogCapture();
  EXPECT_FALSE(r.savePng(content.path() + "/no/such/folder/frame.png"));
  EXPECT_EQ(engine::stopLogCapture().size(), 1u);
}

// The headless window draws nothing until a screenshot asks for a frame: a screenshot with
// nothing drawn is refused (no file), one after a drawing holds it at the window's size.
TEST_F(OffscreenTest, TheHeadlessWindowWritesOnlyWhatWasDrawnForIt) {
  engine::headless::HeadlessScreen screen(200, 120, content.path(), /*realtime=*/false);
  EXPECT_FALSE(screen.showsFrames());
  const std::string path = content.file("shots/frame.png");
  EXPECT_FALSE(screen.saveScreenshot(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  screen.draw(frame({sprite("art/red.png", {0, 0}, {2, 2})}), {});
  ASSERT_TRUE(screen.saveScreenshot(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(loaded->w, 200);
  EXPECT_EQ(loaded->h, 120);
  SDL_FreeSurface(loaded);
}

}  // namespace
