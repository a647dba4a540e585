// The command line's promises: one exit code per kind of outcome (0 ok, 1 a failure while
// running, 2 a usage or content error; never a code of the option parser's own), one line
// that says what went wrong, and output folders made as needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/run_game.h"
#include "support/headless_world.h"

namespace fs = std::filesystem;

namespace {

// One row of the table: env goes before the binary in the shell command and args after it, so "env
// -u DISPLAY ..." hides a display the test machine may have. The run passes when it exits with
// code and its output contains says.
struct Case {
  const char* what;
  std::string args;
  int code;
  std::string says;  ///< a part of the output
  std::string env = "";
};

}  // namespace

TEST(CommandLine, EachErrorHasItsExitCodeAndSaysWhat) {
  testsupport::TempDir dir;
  const std::string data = " --data-dir " + dir.file("data") + " --settings " + apptest::offlineSettings(dir);
  // A plain file where a folder should be: no folder can be made below it, even by root.
  const std::string file = dir.file("a-file");
  std::ofstream(file) << "x";
  fs::create_directories(dir.file("a-folder"));
  std::ofstream(dir.file("short.txt")) << "wait 3\n";
  // Two megabytes of brackets under one key: copied into the settings, a stack overflow.
  std::ofstream(dir.file("deep.json")) << "{\"zoneBUrl\": " << std::string(1000000, '[') << std::string(1000000, ']') << "}";

  const std::vector<Case> cases = {
      // Usage and content errors: 2.
      {"unknown option", "--bogus", 2, "laundry-day: The following argument was not expected: --bogus"},
      {"negative frames", "--headless --frames -1", 2, "--frames: must be 0 or more, not -1"},
      {"frames not a number", "--headless --frames many", 2, "--frames: must be 0 or more, not many"},
      {"screenshot without its file", "--headless --screenshot 5", 2, "\"5\" has no file"},
      {"screenshot before a later option", "--screenshot 5 --headless", 2, "\"5\" has no file"},
      {"screenshot frame not a number", "--headless --screenshot x " + dir.file("s.png"), 2, "FRAME must be a frame number"},
      {"screenshot frame 0", "--headless --screenshot 0 " + dir.file("s.png"), 2, "from 1 on, not \"0\""},
      {"screenshot after the last frame", "--headless --frames 3 --screenshot 5 " + dir.file("s.png"), 2,
       "comes after the last frame (--frames 3)"},
      {"window too small", "--headless --width 10", 2, "--width and --height must be between 64 and 8192"},
      {"missing settings file", "--headless --settings " + dir.file("none.json"), 2, "--settings: File does not exist"},
      {"settings nested a million deep", "--headless --settings " + dir.file("deep.json"), 2,
       "deep.json: not a JSON object of settings (nested deeper than 128 levels)"},
      {"missing replay", "--headless --replay " + dir.file("none.txt"), 2, "--replay: File does not exist"},
      {"strict alone", "--strict", 2, "--strict requires --check-content"},
      {"shots without the bot", "--headless --shots-dir " + dir.file("shots"), 2, "--shots-dir requires --autoplay"},
      {"both bots", "--headless --autoplay --autoplay-hints", 2, "--autoplay excludes --autoplay-hints"},
      {"unknown scene", "--headless --scene Nope" + data, 2,
       "no scene \"Nope\"; the scenes are: AdmobLoading, DressUp, End, EngineDemo, Hanging, Home, HomeLoading, Intro, "
       "LineUp, Loading, Playground, PromoDemo, PromoDemoHome, Sorting, Start, Terms, Washing"},
      // Failures while running: 1.
      {"no display", "--frames 2" + data, 1, "no display found", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
      {"dump below a file", "--headless --dump " + file + "/dump.json" + data, 1, "cannot create the folder " + file},
      {"screenshot below a file", "--headless --screenshot 1 " + file + "/s.png" + data, 1,
       "cannot create the folder " + file},
      {"shots below a file", "--headless --autoplay --shots-dir " + file + "/shots" + data, 1,
       "cannot create the folder " + file + "/shots"},
      {"the hint bot where nothing is hinted", "--headless --autoplay-hints --scene EngineDemo" + data, 1,
       "laundry-day: the hint bot stopped in EngineDemo, which has no next-step hint: no hint showed for 120 s"},
      {"dump onto a folder", "--headless --dump " + dir.file("a-folder") + data, 1,
       "cannot write the dump " + dir.file("a-folder")},
      {"screenshot the run never reaches", "--headless --replay " + dir.file("short.txt") + " --screenshot 50 " +
           dir.file("late.png") + data, 1, "the run ended at frame 3, before the screenshot of frame 50"},
      // Help and version: 0.
      {"help", "--help", 0, "--width W                   Window or screenshot width in pixels, 64 to 8192 (default: 1280)"},
      {"version", "--version", 0, "laundry-day "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::RunResult r = apptest::runGame(c.args, c.env);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // Content errors (a scene, a settings file that does not load) need no pointer to --help.
    if (c.code == 2 && c.args.find("--scene") == std::string::npos && c.args.find("deep.json") == std::string::npos) {
      EXPECT_NE(r.output.find("Run laundry-day --help for the options."), std::string::npos) << r.output;
    }
  }
  EXPECT_FALSE(fs::exists(dir.file("late.png")));
}

// Neither new/a/b nor new/c exists beforehand, so both outputs depend on the game making several
// levels of folders.
TEST(CommandLine, OutputsGoIntoFoldersItMakes) {
  testsupport::TempDir dir;
  const std::string dump = dir.file("new/a/b/dump.json"), shot = dir.file("new/c/shot.png");
  apptest::RunResult r = apptest::runGame("--headless --scene Home --frames 3 --dump " + dump + " --screenshot 2 " + shot +
                                          " --data-dir " + dir.file("data") + " --settings " +
                                          apptest::offlineSettings(dir));
  // An ASSERT, because file_size throws when the file is missing; a failed run should stop here
  // and show its output.
  ASSERT_EQ(r.code, 0) << r.output;
  // The sizes are only floors that rule out an empty or cut-off file; the exact bytes may change
  // with the content.
  EXPECT_GT(fs::file_size(dump), 100u);
  EXPECT_GT(fs::file_size(shot), 1000u);
  // Started at Home, the run still has the first scene's service objects: nothing is missing.
  EXPECT_EQ(r.output.find("missing reference"), std::string::npos) << r.output;
  std::ifstream in(dump);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The object is looked up by its path in the dump's text, so this also depends on the dump's
  // spacing: one space after the colon.
  EXPECT_NE(text.find("\"path\": \"LoadAdsApp\""), std::string::npos);
}

// "./play --web" checks its own arguments before it builds anything: a slip costs no build.
TEST(CommandLine, PlayWebSaysWhatIsWrongWithItsArgumentsBeforeBuilding) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--port 99999", "--port must be a port number from 1 to 65535 (0: any free one), not 99999"},
      {"--port eighty", "--port must be a port number from 1 to 65535 (0: any free one), not eighty"},
      {"--port", "--port needs a value"},
      {"--host", "--host needs a value"},
      {"--host 'a;b'", "--host must be an address of this machine"},
      {"--host 192.0.2.7", "with --host 192.0.2.7 give a --port too"},
      {"--verbose", "--web takes --host ADDRESS and --port N, not --verbose"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const apptest::RunResult r = apptest::runCommand(std::string(LD_SOURCE_DIR) + "/play --web " + c.args);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("building"), std::string::npos) << "it built before saying so:\n" << r.output;
  }
}

