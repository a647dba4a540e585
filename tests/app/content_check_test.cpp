// The content check as a maintainer meets it: a copy of the game's content with one slip,
// and the check must name the file and line of the slip and fail with the content-error exit
// code 2 (unused files fail only the strict check).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_game.h"
#include "support/headless_world.h"

namespace fs = std::filesystem;

namespace {

apptest::RunResult runCheck(const std::string& content, bool strict) {
  return apptest::runGame(std::string("--check-content") + (strict ? " --strict" : "") + " --content " + content);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

/// One slip: in `file` (content-relative) the first `find` becomes `replace`; with `replace`
/// null the file is deleted, with `find` null it is created holding `replace`. The check must
/// report "<content>/<reported>:<line>: <message>", the line being that of the first `at` (or
/// `find`) in the file before the slip, or no line when `at` is "".
struct Slip {
  const char* name;
  const char* file;
  const char* find;
  const char* replace;
  const char* message;
  bool strictOnly = false;
  const char* at = nullptr;
  const char* reported = nullptr;  ///< the file the report names, when not `file`
};

const Slip kSlips[] = {
    {"misspelled_scene_name", "scenes/Home.json", R"("nameLever": "Washing")", R"("nameLever": "Washnig")",
     R"(nextScene.nameLever names the scene "Washnig", which does not exist)"},
    {"misspelled_first_scene", "project.json", R"("firstScene": "Start")", R"("firstScene": "Strat")",
     R"(the first scene "Strat" does not exist)"},
    {"scene_the_code_names_is_missing", "scenes/AdmobLoading.json", nullptr, nullptr,
     R"(missing; the code switches to the scene "AdmobLoading" by name (ChangeScreen, nextScene))", false, ""},
    {"message_the_receiver_does_not_take", "scenes/Home.json", R"("MessageCallback": "next")",
     R"("MessageCallback": "nxt")",
     R"(TweenPress2.MessageCallback sends "nxt" to "Menu/WashingHolder/Washing", which has no behaviour with that operation)"},
    {"message_without_a_receiver", "scenes/Home.json", R"("OJCallback": "Menu/WashingHolder/Washing")",
     R"("OJCallback": null)", R"(TweenPress2.MessageCallback sends "next" to no object)", false,
     R"("MessageCallback": "next")"},
    {"control_operation_misspelled", "scenes/Home.json", R"("operation": "gotoLink")", R"("operation": "gotoLnk")",
     R"(Control.operation sends "gotoLnk" to "PromoPopup", which has no behaviour with that operation)"},
    {"message_in_a_prefab", "prefabs/quit-dialog.json", R"("mess": "MoreGame")", R"("mess": "MoreGames")",
     R"(PressButtonInDialogQuit.mess sends "MoreGames" to "DialogQuit", which has no behaviour with that operation)"},
    {"unused_prefab", "prefabs/spare.json", nullptr, R"({"name": "Spare"})", "no scene uses this prefab", true, "{"},
    {"development_prefab_missing", "project.json", R"("firstScene": "Start")",
     R"("firstScene": "Start", "developmentPrefabs": ["prefabs/spare.json"])",
     R"(no prefab "prefabs/spare.json" in the content)", true},
    {"missing_picture", "scenes/Home.json", R"("art/shell/menu-hanging.svg")", R"("art/shell/menu-hangin.svg")",
     R"(no image "art/shell/menu-hangin.svg" in the content)"},
    {"missing_sound", "scenes/Home.json", R"("sounds/click.wav")", R"("sounds/clik.wav")",
     R"(no sound "sounds/clik.wav" in the content)"},
    {"svg_with_a_style_sheet", "art/common/styled.svg", nullptr,
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">\n"
     "<style>rect { fill: red }</style>\n<rect width=\"10\" height=\"10\"/>\n</svg>\n",
     "a <style> sheet, which the SVG rasteriser reads past the end of; give strokes and fills as attributes", false,
     "<style"},
    {"picture_the_code_draws_is_missing", "art/ads/test-banner.png", nullptr, nullptr,
     "missing; the game's code draws it", false, ""},
};

class ContentSlip : public ::testing::TestWithParam<Slip> {};

TEST_P(ContentSlip, IsReportedWithItsFileAndLine) {
  const Slip& s = GetParam();
  testsupport::TempDir dir;
  const std::string content = dir.file("content");
  fs::copy(LD_CONTENT_DIR, content, fs::copy_options::recursive);
  const std::string path = content + "/" + s.file;

  std::string expected = content + "/" + (s.reported ? s.reported : s.file);
  const char* at = s.at ? s.at : s.find;
  if (at && *at) {
    std::string before = s.find ? readFile(path) : std::string(s.replace);
    std::size_t pos = before.find(at);
    ASSERT_NE(pos, std::string::npos) << "the content no longer holds " << at << " in " << s.file;
    expected += ":" + std::to_string(1 + std::count(before.begin(), before.begin() + long(pos), '\n'));
  }
  expected += std::string(": ") + s.message;

  if (!s.replace) {
    ASSERT_TRUE(fs::remove(path)) << path;
  } else if (!s.find) {
    std::ofstream(path) << s.replace;
  } else {
    std::string text = readFile(path);
    text.replace(text.find(s.find), std::string(s.find).size(), s.replace);
    std::ofstream(path) << text;
  }

  apptest::RunResult strict = runCheck(content, true);
  EXPECT_EQ(strict.code, 2) << strict.output;
  EXPECT_NE(strict.output.find(expected), std::string::npos) << "expected: " << expected << "\n" << strict.output;
  apptest::RunResult lenient = runCheck(content, false);
  EXPECT_EQ(lenient.code, s.strictOnly ? 0 : 2) << lenient.output;
  EXPECT_NE(lenient.output.find(expected), std::string::npos) << lenient.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, ContentSlip, ::testing::ValuesIn(kSlips),
                         [](const ::testing::TestParamInfo<Slip>& i) { return std::string(i.param.name); });

}  // namespace
