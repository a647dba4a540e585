// --frame-times FILE: one line a frame, "SCENE FRAME MS", through a scene switch; a file that
// cannot be written ends the run with a failure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_game.h"

using apptest::offlineSettings;
using apptest::RunResult;
using apptest::runGame;

TEST(FrameTimes, OneLineAFrameWithTheSceneItShowedAndTheMilliseconds) {
  testsupport::TempDir dir;
  const std::string file = dir.file("times/run.txt");  // its folder is made
  RunResult r = runGame("--headless --scene Intro --frames 400 --data-dir " + dir.path() + " --settings " +
                        offlineSettings(dir) + " --frame-times " + file);
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(file);
  std::vector<std::string> scenes;
  long long expectedFrame = 1;
  for (std::string line; std::getline(in, line); ++expectedFrame) {
    std::istringstream fields(line);
    std::string scene, rest;
    long long frame = 0;
    double ms = -1;
    ASSERT_TRUE(fields >> scene >> frame >> ms) << line;
    EXPECT_FALSE(fields >> rest) << "more than three fields: " << line;
    EXPECT_EQ(frame, expectedFrame);
    EXPECT_GE(ms, 0);
    if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
  }
  EXPECT_EQ(expectedFrame - 1, 400);
  // Intro moves on by itself; the frame that switched is counted in the new scene.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Intro", "HomeLoading"}));
}

TEST(FrameTimes, AFileThatCannotBeWrittenFailsTheRun) {
  testsupport::TempDir dir;
  std::ofstream(dir.file("plain")) << "a file, not a folder";
  RunResult r = runGame("--headless --frames 2 --data-dir " + dir.path() + " --settings " + offlineSettings(dir) +
                        " --frame-times " + dir.file("plain") + "/times.txt");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("cannot create the folder " + dir.file("plain")), std::string::npos) << r.output;
}
