// The game binary's headless runner and content check, run as a player's tools would run them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run_game.h"
#include "support/headless_world.h"

namespace {

using apptest::offlineSettings;
using apptest::RunResult;

RunResult run(const std::string& args) { return apptest::runGame(args); }

const nlohmann::json* object(const nlohmann::json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

const nlohmann::json* component(const nlohmann::json& obj, const std::string& type) {
  for (auto& c : obj["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

}  // namespace

TEST(Runner, PlaysACommittedReplayAndDumpsTheWorld) {
  testsupport::TempDir dir;
  std::string replay = std::string(LD_CONTENT_DIR) + "/replays/EngineDemo.txt";
  RunResult r = run("--headless --scene EngineDemo --replay " + replay + " --data-dir " + dir.path() + " --settings " +
                    offlineSettings(dir) + " --dump " + dir.file("dump.json") + " --screenshot 20 " + dir.file("shot.png"));
  ASSERT_EQ(r.code, 0) << r.output;
  // The door was opened by the first tap; the second tap aimed where the door used to be
  // and missed; the third, aimed at the moved contact area, closed it.
  std::string doorLines;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Door onClick:", 0) == 0) doorLines += line + "\n";
  EXPECT_EQ(doorLines, "Door onClick:   False\nDoor onClick:   True\n") << r.output;
  std::ifstream in(dir.file("dump.json"));
  nlohmann::json d = nlohmann::json::parse(in);
  EXPECT_EQ(d["scene"], "EngineDemo");
  long long frames = 2 + 2 + 10 + 2 + 5 + 2 + 3;
  EXPECT_EQ(d["frame"], frames);
  const nlohmann::json* door = object(d, "Machine/Door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ((*component(*door, "ClickButton"))["onClick"], false);
  EXPECT_EQ((*component(*door, "ChangeAnimation"))["state"], 0);
  EXPECT_EQ((*component(*door, "Animator"))["state"], 0);
  EXPECT_EQ((*component(*door, "Sprite"))["sprite"], "art/washing/door-closed.svg");
  const nlohmann::json* power = object(d, "Power");
  EXPECT_EQ((*component(*power, "Sprite"))["sprite"], "art/washing/power-button-1.svg");
  EXPECT_TRUE(d["classValues"].contains("Loading.name"));
  EXPECT_TRUE(std::filesystem::file_size(dir.file("shot.png")) > 1000);
}

TEST(Runner, ContentErrorsGiveFileAndLineAndANonZeroExit) {
  testsupport::TempDir dir;
  std::filesystem::copy(LD_CONTENT_DIR, dir.file("content"), std::filesystem::copy_options::recursive);
  std::ofstream(dir.file("content/scenes/Broken.json")) << "{\n  \"objects\": [\n    {\"name\": \"X\", \"components\": [{\"type\": \"Nope\"}]}\n  ]\n}\n";
  RunResult check = run("--check-content --content " + dir.file("content"));
  EXPECT_EQ(check.code, 2);
  EXPECT_NE(check.output.find("scenes/Broken.json:3: unknown component type \"Nope\""), std::string::npos) << check.output;
  RunResult start = run("--headless --scene Broken --content " + dir.file("content") + " --data-dir " + dir.file("data") +
                        " --settings " + offlineSettings(dir));
  EXPECT_EQ(start.code, 2);
  EXPECT_NE(start.output.find("Broken.json:3:"), std::string::npos) << start.output;
}

TEST(Runner, CheckContentPassesOnTheGamesContent) {
  RunResult r = run("--check-content --strict");
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST(Runner, MalformedReplayIsRefusedWithItsLine) {
  testsupport::TempDir dir;
  std::ofstream(dir.file("bad.txt")) << "wait 3\ntap 1\n";
  RunResult r = run("--headless --scene EngineDemo --replay " + dir.file("bad.txt") + " --data-dir " + dir.path() +
                    " --settings " + offlineSettings(dir));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("line 2: tap takes X Y or @Path"), std::string::npos) << r.output;
}
