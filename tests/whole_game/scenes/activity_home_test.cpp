// Each activity has a way home that does not leave the game: its home button goes through
// the loading screen to the home menu, as "Next" goes on.
#include <gtest/gtest.h>

#include <string>

#include "shell/loading_target.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

TEST(ActivityHome, TheHomeButtonLeadsThroughTheLoadingScreenToTheMenu) {
  for (const char* activity : {"Washing", "Hanging", "Sorting", "LineUp", "DressUp"}) {
    SCOPED_TRACE(activity);
    HeadlessWorld w;
    w.loadScene("Start");  // the service object the loading screen reads, as in the game
    w.loadScene(activity);
    w.step(2);
    w.replay("tap @HomeButton\nwait 2\n");
    ASSERT_EQ(w->sceneName(), "AdmobLoading");
    EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name.value_or(""), "Home");
    for (int f = 0; f < 20 * 60 && w->sceneName() != "Home"; ++f) w.step();
    EXPECT_EQ(w->sceneName(), "Home");
    EXPECT_EQ(w.device.quitCount, 0);
  }
}
