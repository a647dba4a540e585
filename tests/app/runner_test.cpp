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
  // The rules' lines go to the log file (the terminal shows warnings only).
  std::ifstream log(dir.file("laundry-day.log"));
  std::string doorLines;
  for (std::string line; std::getline(log, line);)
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
  EXPECT_EQ((*component(*door, "Sprite"))["image"], "art/washing/door-closed.svg");
  const nlohmann::json* power = object(d, "Power");
  EXPECT_EQ((*component(*power, "Sprite"))["image"], "art/washing/power-button-1.svg");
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

TEST(Runner, CheckContentRefusesTapTargetsUnderTheBannerOfScenesThatShowIt) {
  testsupport::TempDir dir;
  std::filesystem::copy(LD_CONTENT_DIR, dir.file("content"), std::filesystem::copy_options::recursive);
  auto scene = [&](const std::string& name, bool banner) {
    std::ofstream(dir.file("content/scenes/" + name + ".json"))
        << R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5},
        {"type": "FullScreen", "EnableBanner": )"
        << (banner ? "true" : "false") << R"(}]},
      {"name": "Button", "position": [2, 4.3], "components": [{"type": "Sprite", "image": "art/common/close-x.svg"},
        {"type": "Control", "operation": "Ping"}]},
      {"name": "Corner", "active": false, "children": [
        {"name": "Piece", "position": [-2, 3.5], "components": [{"type": "Collider", "size": [1, 1]}, {"type": "SplitCircle"}]}]},
      {"name": "Low", "position": [0, 3.2], "components": [{"type": "Collider", "size": [1, 1]}, {"type": "SplitCircle"}]},
      {"name": "Backdrop", "components": [{"type": "Collider", "size": [17, 10]}, {"type": "Control", "operation": "Ping"}]},
      {"name": "Bunting", "position": [0, 4.5], "components": [{"type": "Collider", "size": [16, 1]}]}]})";
  };
  scene("WithBanner", true);
  scene("WithoutBanner", false);
  RunResult r = run("--check-content --content " + dir.file("content"));
  EXPECT_NE(r.code, 0);
  // The banner takes at most 50 of 401 pixels: from y 3.75 up in a view 10 units tall.
  EXPECT_NE(r.output.find("scenes/WithBanner.json: \"Button\" reaches y 4.80 under the banner (from y 3.75 up)"),
            std::string::npos) << r.output;
  EXPECT_NE(r.output.find("scenes/WithBanner.json: \"Corner/Piece\" reaches y 4.00 under the banner"), std::string::npos)
      << r.output;
  for (const char* fine : {"WithoutBanner.json", "\"Low\"", "\"Backdrop\"", "\"Bunting\""})
    EXPECT_EQ(r.output.find(fine), std::string::npos) << fine << " is no tap target under a banner\n" << r.output;
}

TEST(Runner, TheTerminalShowsWarningsOnlyUnlessVerboseWhileTheLogFileKeepsEveryLine) {
  testsupport::TempDir dir;
  auto slurp = [](const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  /// The game's terminal output (stderr alone) for these arguments.
  auto terminal = [&](const std::string& args) {
    const std::string err = dir.file("stderr.txt");
    const int status = std::system((std::string(LD_BIN_DIR) + "/laundry-day " + args + " >/dev/null 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
    return slurp(err);
  };
  // Hanging: the rules' own lines ("#################", "sdasdas" every frame an ironed piece
  // waits) go to the log file only, unless --verbose.
  const std::string hanging = "--headless --scene Hanging --replay " + std::string(LD_CONTENT_DIR) +
                              "/replays/Hanging.txt --data-dir " + dir.path() + " --log " + dir.file("run.log");
  // The terminal keeps only warnings (here: the maker's server is out of reach).
  std::istringstream quiet(terminal(hanging));
  for (std::string line; std::getline(quiet, line);) EXPECT_EQ(line.rfind("engine: ", 0), 0u) << line;
  const std::string logged = slurp(dir.file("run.log"));
  EXPECT_NE(logged.find("\n#################\n"), std::string::npos);
  EXPECT_NE(logged.find("\nsdasdas\n"), std::string::npos);
  const std::string verbose = terminal(hanging + " --verbose");
  EXPECT_NE(verbose.find("\nsdasdas\n"), std::string::npos);
  EXPECT_NE(verbose.find("\n#################\n"), std::string::npos);
  // Warnings always reach the terminal: a replay that aims at an object the scene lacks.
  std::ofstream(dir.file("aim.txt")) << "wait 2\ntap @Nowhere\n";
  EXPECT_NE(terminal("--headless --scene EngineDemo --replay " + dir.file("aim.txt") + " --data-dir " + dir.path())
                .find("engine: replay line 2: no object \"Nowhere\"; command skipped\n"),
            std::string::npos);
}

TEST(Runner, MalformedReplayIsRefusedWithItsLine) {
  testsupport::TempDir dir;
  std::ofstream(dir.file("bad.txt")) << "wait 3\ntap 1\n";
  RunResult r = run("--headless --scene EngineDemo --replay " + dir.file("bad.txt") + " --data-dir " + dir.path() +
                    " --settings " + offlineSettings(dir));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("line 2: tap takes X Y or @Path"), std::string::npos) << r.output;
}

// A replay that closes the note about adverts and taps a link: the bot passes the grown-ups' gate through its keys, the link
// reaches the device, and the replay goes on to the next scene.
TEST(Runner, TheBotPassesTheGateWhereAReplayTapsALink) {
  testsupport::TempDir dir;
  std::filesystem::copy(LD_CONTENT_DIR, dir.file("content"), std::filesystem::copy_options::recursive);
  std::ofstream(dir.file("content/replays/Terms.txt")) << "wait 45\ntap @TermsPopups/TermOfUse2/Close\nwait 10\ntap @PrivacyLink\nwait 10\ntap @Accept\nwait 20\n";
  RunResult r = run("--headless --autoplay --scene Terms --frames 300 --seed 7 --content " + dir.file("content") +
                    " --data-dir " + dir.file("data"));
  EXPECT_NE(r.output.find("\nIntro\n", r.output.find("Terms\n")), std::string::npos) << r.output;  // the day goes on
  std::ifstream in(dir.file("data/laundry-day.log"));
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("would open https://games.kitestudio.example/privacy.html"), std::string::npos) << log;
}
