// Entering a scene: no frame shows the new scene as its file placed it, before its objects have
// made their first-frame moves (switching off the goal picture, emptying a bar). The frame that
// switches shows the previous scene once more; the new scene's first drawn frame is its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

bool showsText(const engine::DrawList& list, const std::string& text) {
  return std::any_of(list.items.begin(), list.items.end(), [&](const engine::DrawItem& d) {
    return d.kind == engine::DrawItem::Kind::Text && d.text.text == text;
  });
}

/// The widest quad drawn from `image`, 0 when none is drawn.
float widthOf(const engine::DrawList& list, const std::string& image) {
  float widest = 0;
  for (const auto& d : list.items)
    if (d.kind == engine::DrawItem::Kind::Sprite && d.sprite.image.path == image)
      widest = std::max(widest, std::abs(d.sprite.size.x));
  return widest;
}

struct Entry {
  const char* scene;
  const char* from;
  const char* fromText;  // a text the previous scene shows
  // What must not be seen in any of the frames that enter the scene.
  std::function<bool(const engine::DrawList&)> rawState;
  const char* what;
};

TEST(SceneEntry, NoFrameShowsANewSceneBeforeItsFirstFrameMoves) {
  const Entry entries[] = {
      {"DressUp", "Home", "What shall we do today?",
       [](const engine::DrawList& l) { return showsText(l, "Beautiful!"); }, "the goal's cheer before any dressing"},
      {"AdmobLoading", "Home", "What shall we do today?",
       [](const engine::DrawList& l) { return widthOf(l, "art/shell/progress-fill.svg") > 1.0f; },
       "a full progress bar before the wait"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.scene);
    HeadlessWorld w;
    w.loadScene(e.from);
    w.step(5);
    w->switchScene(e.scene);
    engine::DrawList list;
    w.step(1);
    ASSERT_EQ(w->sceneName(), e.scene);
    w->drawList(list);
    EXPECT_TRUE(showsText(list, e.fromText)) << "the switching frame shows the scene it leaves";
    EXPECT_FALSE(e.rawState(list)) << e.what;
    for (int frame = 0; frame < 3; ++frame) {
      w.step(1);
      w->drawList(list);
      EXPECT_FALSE(showsText(list, e.fromText));
      EXPECT_FALSE(e.rawState(list)) << e.what << ", frame " << frame + 1 << " of the scene";
    }
  }
}

}  // namespace
