// Where a running scene can lead next, read from its behaviours: scene fields (direct or through
// the loading screen), the loading screen's target, fixed scenes reached through an operation
// only where something sends it; and the content's own day.
#include "engine/scene_exits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/loading_target.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;
using Scenes = std::vector<std::string>;

namespace {

Scenes exitsOf(HeadlessWorld& w) {
  return engine::scenesLeadingOn(w->activeObjects(), w->registry(), w->classValues(), w->sceneName());
}

}  // namespace

TEST(SceneExits, ReadFromTheBehavioursOfActiveObjects) {
  struct Case {
    const char* name;
    const char* objects;
    Scenes expected;
  } cases[] = {
      {"a button to a scene goes there",
       R"({"name": "B", "components": [{"type": "nextScene", "nameLever": "Sorting"}]})", {"Sorting"}},
      {"a button through the loading screen goes to the loading screen",
       R"({"name": "B", "components": [{"type": "nextScene", "nameLever": "Sorting", "isSpecialNext": true}]})",
       {"AdmobLoading"}},
      {"an inactive object leads nowhere",
       R"({"name": "B", "active": false, "components": [{"type": "nextScene", "nameLever": "Sorting"}]})", {}},
      {"each scene once, in the order of the objects",
       R"({"name": "A", "components": [{"type": "nextScene", "nameLever": "Washing"}]},
          {"name": "B", "components": [{"type": "nextScene", "nameLever": "Hanging"}]},
          {"name": "C", "components": [{"type": "nextScene", "nameLever": "Washing"}]})",
       {"Washing", "Hanging"}},
      {"the running scene itself is left out",
       R"({"name": "B", "components": [{"type": "nextScene", "nameLever": "Test"}]})", {}},
      {"a switch behind an operation that nothing sends is not an exit",
       R"({"name": "GM", "components": [{"type": "GameManager"}]})", {}},
      {"a control that sends that operation makes it one",
       R"({"name": "GM", "components": [{"type": "GameManager"}]},
          {"name": "Go", "components": [{"type": "Control", "target": "GM", "operation": "loadScreen"}]})",
       {"Loading"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    w.loadText(std::string(R"({"objects": [)") + c.objects + "]}");
    EXPECT_EQ(exitsOf(w), c.expected);
  }
}

TEST(SceneExits, TheLoadingScreenLeadsToItsStoredTarget) {
  HeadlessWorld w;
  w.loadScene("AdmobLoading");
  w->classValues().of<game::LoadingTarget>().name = "Sorting";
  Scenes exits = exitsOf(w);
  ASSERT_FALSE(exits.empty());
  EXPECT_EQ(exits.front(), "Sorting");
  w->classValues().of<game::LoadingTarget>().name = "DressUp";
  EXPECT_EQ(exitsOf(w).front(), "DressUp");
}

TEST(SceneExits, EachSceneOfTheFirstStartLeadsToTheNext) {
  // The path a first start takes without the loading screen; each must name its successor.
  const std::pair<const char*, const char*> path[] = {
      {"Start", "Terms"}, {"Terms", "Intro"}, {"Intro", "HomeLoading"}, {"HomeLoading", "Home"}};
  for (auto [from, to] : path) {
    SCOPED_TRACE(from);
    HeadlessWorld w;
    w.loadScene(from);
    w.step(1);  // the first moments choose what the scene shows (the start screen's first-start path)
    Scenes exits = exitsOf(w);
    EXPECT_NE(std::find(exits.begin(), exits.end(), to), exits.end()) << testing::PrintToString(exits);
  }
}
