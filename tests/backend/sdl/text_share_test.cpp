// A page's painter makes at most a frame's share of new texts in a frame and draws the rest
// in the next frames; a window's makes every text in the frame that first draws it.
#include <gtest/gtest.h>

#include <string>

#include "backend/sdl/frame_painter.h"
#include "painter_canvas.h"

namespace {

constexpr int kWidth = sdltest::kCanvasWidth, kHeight = sdltest::kCanvasHeight;

/// Five screen texts in a column, then the first two again (already made when drawn).
engine::DrawList fiveTexts() {
  engine::DrawList list;
  list.camera.halfHeight = 5;
  list.camera.aspect = float(kWidth) / kHeight;
  list.camera.background = {0.9f, 0.9f, 1, 1};
  for (int i = 0; i < 7; ++i) {
    engine::DrawItem item;
    item.kind = engine::DrawItem::Kind::Text;
    item.text.text = "Text " + std::to_string(i % 5);
    item.text.screenSpace = true;
    item.text.position = {0.5f, 0.1f + 0.18f * float(i % 5)};
    item.text.size = 28;
    list.items.push_back(item);
  }
  return list;
}

}  // namespace

TEST(TextShare, APageMakesAFramesShareOfNewTextsAndTheRestInTheNextFrames) {
  struct Case {
    const char* what;
    int share;                    // 0: a window's painter
    int madeByFrame[3];           // texts the painter has made after frames 1-3
  } cases[] = {
      {"a window", 0, {5, 5, 5}},
      {"a page, two a frame", 2, {2, 4, 5}},
      {"a page, more than the frame shows", 8, {5, 5, 5}},
  };
  const engine::DrawList list = fiveTexts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdltest::Canvas tested, whole;
    tested.painter->useTextShare(c.share);
    whole.painter->draw(list, nullptr, kWidth, kHeight);
    for (int frame = 1; frame <= 3; ++frame) {
      tested.painter->draw(list, nullptr, kWidth, kHeight);
      EXPECT_EQ(tested.painter->ownWork().texts, std::uint64_t(c.madeByFrame[frame - 1])) << "after frame " << frame;
      // What is left out shows the frame's background; what is drawn is drawn as at once.
      EXPECT_EQ(tested.samePixels(whole), c.madeByFrame[frame - 1] == 5) << "frame " << frame;
    }
  }
}
