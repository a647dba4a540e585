// A scene switch waits while the next scene's content has not arrived: the scene that stands
// stays, the game stopped under the waiting picture, and the switch goes on in the first
// frame after the content has arrived, with the game's time scale and sound pause given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/content_wait.h"
#include "support/headless_world.h"

namespace {

struct Arrival : engine::ContentArrival {
  std::set<std::string> here;
  mutable int asked = 0;
  bool sceneArrived(const std::string& scene) const override {
    ++asked;
    return here.count(scene) > 0;
  }
};

/// dir/content with the scene Next and, unless left out, the waiting picture's prefab.
struct Files {
  testsupport::TempDir dir;
  std::string content = dir.file("content");
  explicit Files(bool withPicture = true) {
    for (const char* sub : {"prefabs", "scenes"}) std::filesystem::create_directories(content + "/" + sub);
    std::ofstream(content + "/project.json") << "{}";
    std::ofstream(content + "/scenes/Next.json") << R"({"objects": [{"name": "There"}]})";
    if (withPicture) std::ofstream(content + "/" + engine::ContentWait::kPrefab) << R"({"name": "ContentWait"})";
  }
};

TEST(ContentWait, ASwitchWaitsStoppedUnderItsPictureUntilTheSceneArrives) {
  Files files;
  testsupport::HeadlessWorld w(files.content);
  Arrival arrival;
  w->setContentArrival(&arrival);
  w.loadText(R"({"objects": [{"name": "Here"}]})");
  w->holdGameStop("quit dialog");  // a stop another holds outlives the wait
  w->switchScene("Next");
  w.step(5);
  EXPECT_EQ(w->sceneName(), "Test");
  EXPECT_NE(w.tryObj("Here"), nullptr);
  EXPECT_NE(w.tryObj("ContentWait"), nullptr);
  EXPECT_TRUE(w->contentWait().waiting());
  EXPECT_EQ(w->timeScale(), 0.f);
  EXPECT_TRUE(w->soundPaused());
  EXPECT_EQ(w.countLogged("engine: scene \"Next\" waits for its content to arrive"), 1u);
  EXPECT_GE(arrival.asked, 5);  // asked again every frame

  arrival.here.insert("Next");
  w.step();
  EXPECT_EQ(w->sceneName(), "Next");
  EXPECT_NE(w.tryObj("There"), nullptr);
  EXPECT_EQ(w.tryObj("ContentWait"), nullptr);
  EXPECT_FALSE(w->contentWait().waiting());
  EXPECT_EQ(w->gameStopHolders(), std::set<std::string>{"quit dialog"});
  EXPECT_EQ(w->timeScale(), 0.f);
  w->releaseGameStop("quit dialog");
  EXPECT_EQ(w->timeScale(), 1.f);
  EXPECT_FALSE(w->soundPaused());
}

TEST(ContentWait, ASceneThatIsHereAndAWorldWithoutArrivalSwitchAtOnce) {
  Files files;
  for (const bool withArrival : {true, false}) {
    SCOPED_TRACE(withArrival ? "arrived" : "no arrival given");
    testsupport::HeadlessWorld w(files.content);
    Arrival arrival;
    arrival.here.insert("Next");
    if (withArrival) w->setContentArrival(&arrival);
    w.loadText(R"({"objects": [{"name": "Here"}]})");
    w->switchScene("Next");
    w.step();
    EXPECT_EQ(w->sceneName(), "Next");
    EXPECT_EQ(w->timeScale(), 1.f);
  }
}

TEST(ContentWait, AMissingPictureIsOneLineAndTheWaitStillEnds) {
  Files files(/*withPicture=*/false);
  testsupport::HeadlessWorld w(files.content);
  Arrival arrival;
  w->setContentArrival(&arrival);
  w.loadText(R"({"objects": [{"name": "Here"}]})");
  w->switchScene("Next");
  w.step(3);
  EXPECT_EQ(w->sceneName(), "Test");
  EXPECT_EQ(w->timeScale(), 0.f);
  EXPECT_TRUE(w.loggedPart("the picture of a scene waiting for its content cannot be shown"));
  arrival.here.insert("Next");
  w.step();
  EXPECT_EQ(w->sceneName(), "Next");
  EXPECT_EQ(w->timeScale(), 1.f);
}

}  // namespace
