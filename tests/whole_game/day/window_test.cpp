// What only a real window shows: the game under Xvfb with the sample server, the bot playing
// from a fresh data folder through the first start (terms, intro, start dialog, home, the
// loading screen with its test interstitial) into the first activity. The window's renderer
// draws each scene; the whole day's chain and promotions are checked headless
// (headless_day_test.cpp). Screenshots land in the build folder (e2e-shots/window/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "day_run.h"
#include "support/headless_world.h"

namespace fs = std::filesystem;

namespace {

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

}  // namespace

TEST(WindowDay, TheBotPlaysFromFirstStartIntoTheWashingInAWindow) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  testsupport::TempDir data;
  std::string shots = std::string(LD_BIN_DIR) + "/../e2e-shots/window";
  fs::remove_all(shots);
  fs::create_directories(shots);
  daytest::Run run = daytest::playWithServer(
      "xvfb-run -a -s '-screen 0 1280x800x24' ",
      "--autoplay --autoplay-until Washing --settings @SETTINGS@ --seed 11 --data-dir " + data.path() +
          " --shots-dir " + shots,
      data.file("trail"));
  ASSERT_EQ(run.code, 0) << daytest::joined(run.log, "\n");
  EXPECT_EQ(run.trail, (std::vector<std::string>{"Start", "Terms", "Intro", "HomeLoading", "Home", "AdmobLoading",
                                                 "Washing"}));

  // The window drew each scene: its goal state is not blank and not its first frame.
  for (const char* scene : {"Terms", "Intro", "HomeLoading", "Home"}) {
    daytest::expectSceneWasPlayed(shots, scene);
  }
  daytest::Picture washing(shots + "/Washing-first.png");
  ASSERT_TRUE(washing.s);
  EXPECT_GT(daytest::spread(washing), 12.0) << "the washing looks blank";
}
