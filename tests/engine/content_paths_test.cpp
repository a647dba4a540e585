// Content paths (prefabs, pictures, sounds, scene names, the first scene) stay inside the
// content folder: one that climbs out with ".." is refused with the file and line that names
// it, even when the file it names exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content.h"
#include "support/headless_world.h"

namespace {

// The 10 by 10 size is what the picture size test at the end expects back as the pair (10, 10), so
// width and height here and that pair must change together.
const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
// The same text is written inside and outside the content folder, so a refusal cannot come from a
// broken or missing file. The name is what the tests look up to see whether a prefab was built.
const char* kPrefab = R"({"name": "FromPrefab"})";

/// dir/content/{project.json, prefabs/p.json, art/a.svg, sounds/s.wav} and, beside content/,
/// files a path that leaves it would reach.
struct ContentWithNeighbours {
  // Members are initialised in the order they are declared, and content is made by calling dir, so
  // dir has to stay first.
  testsupport::TempDir dir;
  std::string content = dir.file("content");
  ContentWithNeighbours(const std::string& project = "{}") {
    // The folders must exist before the streams below open: an ofstream creates a file but no
    // folder, and a failed open would go unnoticed here.
    for (const char* sub : {"prefabs", "art", "sounds", "scenes"}) std::filesystem::create_directories(content + "/" + sub);
    // Each stream is a temporary, closed at the end of its statement, so the text is fully on disk
    // before a test reads it.
    std::ofstream(content + "/project.json") << project;
    std::ofstream(content + "/prefabs/p.json") << kPrefab;
    std::ofstream(content + "/art/a.svg") << kSvg;
    std::ofstream(content + "/sounds/s.wav") << "RIFF";
    std::ofstream(content + "/scenes/Next.json") << R"({"objects": []})";
    std::ofstream(dir.file("outside.json")) << kPrefab;
    std::ofstream(dir.file("outside.svg")) << kSvg;
    std::ofstream(dir.file("outside.wav")) << "RIFF";
    // A scene named "../../Outside" points here: from content/scenes/ the first ".." reaches
    // content/ and the second reaches dir.
    std::ofstream(dir.file("Outside.json")) << R"({"objects": []})";
  }
};

std::string sceneWith(const std::string& object) { return "{\n\"objects\": [\n" + object + "\n]}"; }

TEST(ContentPaths, APathThatLeavesTheContentFolderIsRefusedWithItsLine) {
  ContentWithNeighbours files;
  struct Case {
    const char* name;
    std::string object;
    std::string error;  // "" when it loads
  } cases[] = {
      {"prefab", R"({"prefab": "../outside.json"})", "<Test>:3: prefab path \"../outside.json\" leads out of the content folder"},
      {"prefab through a folder", R"({"prefab": "prefabs/../../outside.json"})",
       "<Test>:3: prefab path \"prefabs/../../outside.json\" leads out of the content folder"},
      {"picture", R"({"components": [{"type": "Sprite", "image": "art/../../outside.svg"}]})",
       "<Test>:3: image path \"art/../../outside.svg\" leads out of the content folder"},
      {"sound", R"({"components": [{"type": "Sound", "clip": "../outside.wav"}]})",
       "<Test>:3: sound path \"../outside.wav\" leads out of the content folder"},
      {"prefab that stays inside", R"({"prefab": "prefabs/../prefabs/./p.json"})", ""},
      {"picture that stays inside", R"({"components": [{"type": "Sprite", "image": "sounds/../art/a.svg"}]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, so an object left by an earlier case cannot be found by the
    // lookup at the end of the loop.
    testsupport::HeadlessWorld w(files.content);
    if (c.error.empty()) {
      EXPECT_NO_THROW(w.loadText(sceneWith(c.object)));
      continue;
    }
    // ADD_FAILURE records a failure without throwing, so a scene that loads by mistake is reported
    // once and the next case still runs. An exception of another type is not caught here.
    try {
      w.loadText(sceneWith(c.object));
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    // A refused scene must leave nothing behind. In the prefab cases, finding this object would
    // mean that the file outside the folder was read and built.
    EXPECT_EQ(w.tryObj("FromPrefab"), nullptr);
  }
}

// Where files arrive while the game runs (a page's sounds), a scene naming one on its way
// loads; one neither here nor on its way, or one outside the folder, is still refused.
TEST(ContentPaths, ASoundOnItsWayLoadsAndOneNeitherHereNorComingIsRefused) {
  ContentWithNeighbours files;
  testsupport::HeadlessWorld w(files.content);
  // The callback gets the content folder joined with the path as written, with ".." not resolved,
  // so the second comparison spells "/../outside.ogg" out. It says yes to that path on purpose:
  // the refusal further down then shows that being on its way does not excuse a path from the
  // folder check.
  w.content->setOnItsWay([&](const std::string& path) {
    return path == files.content + "/sounds/late.ogg" || path == files.content + "/../outside.ogg";
  });
  // No late.ogg was written by the fixture, so this yes can only come from the callback.
  EXPECT_TRUE(w.content->exists("sounds/late.ogg"));
  EXPECT_NO_THROW(w.loadText(sceneWith(R"({"components": [{"type": "Sound", "clip": "sounds/late.ogg"}]})")));
  const struct {
    const char* clip;
    const char* error;
  } refused[] = {
      {"sounds/never.ogg", "<Test>:3: no sound \"sounds/never.ogg\" in the content"},
      {"../outside.ogg", "<Test>:3: sound path \"../outside.ogg\" leads out of the content folder"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.clip);
    try {
      w.loadText(sceneWith(std::string(R"({"components": [{"type": "Sound", "clip": ")") + r.clip + "\"}]}"));
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), r.error);
    }
  }
}

TEST(ContentPaths, SceneNamesStayInsideTheScenesFolder) {
  ContentWithNeighbours files;
  testsupport::HeadlessWorld w(files.content);
  w.loadText(R"({"objects": [{"name": "Here"}]})");
  // The name is looked up as scenes/<name>.json. One ".." only leaves scenes/ and stays in the
  // content, while two leave the content folder, where Outside.json really exists.
  w->switchScene("../../Outside");
  w.step();
  // "Test" is the name loadText gives when none is passed. A refused switch is logged rather than
  // thrown, and the scene that stands goes on.
  EXPECT_EQ(w->sceneName(), "Test");
  EXPECT_TRUE(w.logged("engine: cannot switch to scene \"../../Outside\": " + files.content +
                       "/scenes/../../Outside.json: scene \"../../Outside\" is outside the content folder"));
  w->switchScene("../scenes/Next");  // a name that climbs but stays inside still loads
  w.step();
  // The scene keeps the name it was asked for, with its ".." in it, not a shortened form.
  EXPECT_EQ(w->sceneName(), "../scenes/Next");
}

TEST(ContentPaths, AFirstSceneOutsideTheContentIsRefusedWithItsLine) {
  ContentWithNeighbours files("{\n  \"firstScene\": \"../../Outside\"\n}");
  try {
    // The project file is checked while Content is being constructed, so the failure line below is
    // reached only if the bad first scene was accepted.
    engine::Content content(files.content);
    ADD_FAILURE() << "accepted a first scene of " << content.firstScene();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), files.content + "/project.json:2: first scene \"../../Outside\" is outside the "
                                                     "content folder (no \"..\" above scenes/)");
  }
}

// The answer follows the depth as the parts are read: "a/b/../../.." goes 1, 2, 1, 0, -1 and
// leaves, "a/.." ends at 0 and stays. Going below 0 once is enough, even if a later part goes down
// again, as in "a/../../x". Only a part that is exactly ".." climbs, so "..a" and "..b" are plain
// names, and a leading slash does not count as leaving.
TEST(ContentPaths, LeavesFolderReadsThePathBelowTheFolder) {
  struct Case {
    const char* path;
    bool leaves;
  } cases[] = {{"..", true},         {"../x", true},          {"a/../../x", true}, {"a/b/../../..", true},
               {"./../x", true},     {"a/..", false},         {"a/../b", false},   {"./a/./b", false},
               {"/etc/passwd", false}, {"a//..//b", false},   {"..a/b", false},    {"a/..b", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(engine::Content::leavesFolder(c.path), c.leaves) << c.path;
}

}  // namespace

TEST(ContentPaths, APictureOnItsWayHasItsSizeOnceItHasCome) {
  ContentWithNeighbours files;
  engine::Content content(files.content);
  // Captured by reference, so setting it to false later changes what the callback answers without
  // installing a new one.
  bool coming = true;
  content.setOnItsWay([&](const std::string& path) { return coming && path == files.content + "/art/late.svg"; });
  // Both pictures have no size yet, but for different reasons: late.svg is coming, so its absence
  // must not be remembered, while never.svg is simply not there and that finding is kept.
  EXPECT_FALSE(content.imageSize("art/late.svg"));
  EXPECT_FALSE(content.imageSize("art/never.svg"));
  std::ofstream(files.content + "/art/late.svg") << kSvg;
  // Written with a good picture, so the last check can fail only by looking at the disk again, not
  // because the file is still missing.
  std::ofstream(files.content + "/art/never.svg") << kSvg;
  coming = false;
  // ASSERT rather than EXPECT, because the next line dereferences the result and an empty one must
  // end the test first.
  ASSERT_TRUE(content.imageSize("art/late.svg"));
  EXPECT_EQ(*content.imageSize("art/late.svg"), std::make_pair(10, 10));
  // One that was neither here nor coming stays as it was first found.
  EXPECT_FALSE(content.imageSize("art/never.svg"));
}
