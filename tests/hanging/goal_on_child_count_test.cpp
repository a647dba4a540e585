// The goal of the sorting and hanging scenes: shown once the watched object reaches its
// number of children, and kept from then on.
#include <gtest/gtest.h>

#include "hanging/goal_on_child_count.h"
#include "support/small_scenes.h"

using hangingtest::fillers;
using testsupport::HeadlessWorld;

namespace {

// "Goals" and "Next" are both written as visible, so finding them hidden after the first frame
// shows that the component hid them.
std::string goalScene(int children, int goal) {
  return std::string(R"({"objects": [)") + hangingtest::kCamera + R"(,
    {"name": "Pile", "children": [)" + fillers(children) + R"(]},
    {"name": "Spare"},
    {"name": "Next", "position": [7, -4, 0], "components": [{"type": "Sprite", "image": "art/common/button-next.svg"}]},
    {"name": "Goals", "position": [0, 0, -3],
     "components": [{"type": "Sprite", "image": "art/hanging/goal-banner-done.svg", "layer": "Layer1"},
                    {"type": "GoalOnChildCount", "watched": "Pile", "children": )" + std::to_string(goal) +
         R"(, "cheer": "sounds/cheer.ogg"}]}]})";
}

}  // namespace

TEST(GoalOnChildCount, ShowsGoalsAndNextOnceTheCountIsReachedAndKeepsThem) {
  struct Case {
    int children, goal;
  };
  // One case counts down, from 2 to 0, and the other up, from 7 to 8. A goal of 0 must wait for
  // the pile to empty and not count as reached from the start.
  for (Case c : {Case{2, 0}, Case{7, 8}}) {
    SCOPED_TRACE(std::to_string(c.children) + " toward " + std::to_string(c.goal));
    HeadlessWorld w;
    w.loadText(goalScene(c.children, c.goal));
    w.step();
    auto& picture = w.get<engine::SpriteDrawing>("Goals");
    engine::Object& next = *w->findPath("Next");
    EXPECT_FALSE(picture.enabled);
    EXPECT_FALSE(next.activeSelf());
    engine::Object& pile = w.obj("Pile");
    // Each pass changes the count by one and runs a frame, so the check at the top sees the result
    // of every unmet count. For 2 toward 0 it runs at 2 and at 1.
    while (pile.childCount() != c.goal) {
      EXPECT_FALSE(picture.enabled) << pile.childCount();
      if (pile.childCount() > c.goal) {
        pile.child(0)->remove();
      } else {
        w->copy(w.obj("Spare"), {0, 0, 0}, 0, &pile);
      }
      w.step();
    }
    w.step();
    EXPECT_TRUE(picture.enabled);
    EXPECT_EQ(picture.layer, "Layer5");
    EXPECT_EQ(picture.order, 100);
    EXPECT_TRUE(next.activeSelf());
    EXPECT_FLOAT_EQ(next.position().z, -7);
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), 1u);
    w->copy(w.obj("Spare"), {0, 0, 0}, 0, &pile);  // the count moves on: the goal stays
    w.step(3);
    EXPECT_TRUE(picture.enabled);
    EXPECT_TRUE(next.activeSelf());
    // The cheer belongs to the moment of reaching the goal. Several frames and a changed count
    // later it must still have played just once.
    EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), 1u);
  }
}
