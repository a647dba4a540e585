// Stand-ins: where pictures are prepared on the frame thread (a page), a frame that meets
// large pictures nothing has prepared (the first frame among them) draws them from coarse
// stand-ins and is then sharpened
// as the preparation hands the sharp rasters over; a window preparing on worker threads draws
// them sharp in that very frame, as it always has.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "backend/desktop/worker_pool.h"
#include "backend/sdl/frame_painter.h"
#include "backend/sdl/scene_preparation.h"
#include "painter_canvas.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

constexpr int kWidth = sdltest::kCanvasWidth, kHeight = sdltest::kCanvasHeight;
/// A page's share of sharp pixels a frame (src/web/main.cpp's figure).
constexpr std::size_t kFramePixels = 1u << 16;
using sdltest::Canvas;

}  // namespace

// HomeLoading runs two frames, then the world switches to Washing, whose pictures nobody
// prepared: its first own frame is drawn by the painter under test and, from the same draw
// list, by a painter with nothing prepared (what the frame shows sharp).
TEST(StandIns, APageDrawsStandInsThenTheSharpPicturesAndAWindowDrawsThemSharpAtOnce) {
  struct Case {
    const char* what;
    bool inFrames;            // a page's preparation; else worker threads, as the desktop's
    std::size_t memoryBound;  // 0: nothing may be prepared, so no sharp raster will come
  } cases[] = {
      {"a page", true, engine::sdl::kPreparedMemoryBound},
      {"a page that can prepare nothing", true, 0},
      {"a window", false, engine::sdl::kPreparedMemoryBound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld w;
    w.loadScene("HomeLoading");
    Canvas tested, sharp;
    engine::desktop::WorkerPool pool(c.inFrames ? 0 : 2);
    engine::sdl::ScenePreparation preparation(w.world(), *tested.painter, tested.renderer, &pool, LD_CONTENT_DIR,
                                              c.memoryBound);
    if (c.inFrames) preparation.inFrames(kFramePixels);
    engine::DrawList list;
    int washingFrames = 0, framesUntilSharp = -1;
    double firstDifference = -1, firstCoarseDifference = -1;
    std::uint64_t mostMadeInAFrame = 0;
    for (int frame = 1; frame <= 400 && framesUntilSharp < 0; ++frame) {
      if (frame == 3) w->switchScene("Washing");
      w.step(1);
      w->drawList(list);
      const std::uint64_t madeBefore = tested.painter->ownWork().rasterPixels;
      tested.painter->draw(list, nullptr, kWidth, kHeight);
      sharp.painter->draw(list, nullptr, kWidth, kHeight);
      const double difference = tested.meanDifference(sharp);
      if (frame == 1) {
        // A page's first frame draws its large pictures from stand-ins too (finer ones than
        // later frames'), a window's sharp.
        if (c.inFrames) {
          EXPECT_GT(difference, 0) << "a page's first frame was drawn sharp";
          EXPECT_LT(tested.meanDifference(sharp, 16), 8);
          EXPECT_LT(tested.painter->ownWork().rasterPixels, sharp.painter->ownWork().rasterPixels / 4)
              << "the first frame's stand-ins were not cheaper than its sharp pictures";
        } else {
          EXPECT_EQ(difference, 0) << "a window's first frame is drawn sharp";
        }
      }
      if (w->sceneName() == "Washing" && !w->switchedThisFrame()) {
        mostMadeInAFrame = std::max(mostMadeInAFrame, tested.painter->ownWork().rasterPixels - madeBefore);
        if (washingFrames++ == 0) {
          firstDifference = difference;
          firstCoarseDifference = tested.meanDifference(sharp, 16);
        }
        if (difference == 0) framesUntilSharp = washingFrames - 1;
      }
      preparation.afterFrame(kWidth, kHeight);
      ASSERT_TRUE(pool.waitIdle(std::chrono::seconds(20)));
    }
    // A stand-in is the same picture, coarser: blurred edges, the same colours in the large.
    EXPECT_LT(firstCoarseDifference, 8);
    if (!c.inFrames) {
      EXPECT_EQ(framesUntilSharp, 0) << "a window's frame is drawn sharp at once";
      EXPECT_GT(mostMadeInAFrame, 4 * kFramePixels);
      continue;
    }
    EXPECT_GT(firstDifference, 0) << "nothing was drawn from a stand-in";
    ASSERT_GT(framesUntilSharp, 0) << "never sharp";
    if (c.memoryBound > 0) {
      // Sharp rasters come from the preparation, a band at a time: no frame makes more than
      // its share of sharp pixels and the stand-ins (a 64th of theirs each).
      EXPECT_LE(mostMadeInAFrame, kFramePixels + kWidth * kHeight / 16);
      EXPECT_GT(preparation.rasters().counts().handedOver, 0u);
    } else {
      // Nothing could be prepared: the painter made them itself once they had waited (a
      // picture first drawn while it did waits in turn).
      EXPECT_GE(framesUntilSharp, int(engine::sdl::FramePainter::kStandInPatience));
      EXPECT_LE(framesUntilSharp, 3 * int(engine::sdl::FramePainter::kStandInPatience));
    }
  }
}
