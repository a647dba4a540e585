// Start-up and the ways from scene to scene: the start-up check, the intro sound, the game
// manager, the timed switch and the two navigation buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/loading_target.h"
#include "shell/scene_flow.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

/// A content folder with tiny scenes to switch between.
struct FlowContent {
  // Tests declare the content before the world that reads from it, so the world is destroyed first
  // and the folder outlives it.
  testsupport::TempDir dir;
  FlowContent() {
    std::filesystem::create_directories(dir.file("scenes"));
    // Every scene a test switches to needs a file here, as a switch to a missing one fails and
    // leaves the old scene running. Each file holds one object named after its scene, such as
    // "InHome".
    for (const char* n : {"AdmobLoading", "Loading", "Intro", "HomeLoading", "Home", "Target"})
      std::ofstream(dir.file(std::string("scenes/") + n + ".json")) << R"({"objects": [{"name": "In)" << n << R"("}]})";
    std::filesystem::create_directories(dir.file("sounds"));
    // Not a playable sound, just a file to be found. The tests count how often a path was played
    // and never look at the audio itself.
    std::ofstream(dir.file("sounds/click.wav")) << "RIFF";
  }
  std::string path() const { return dir.path(); }
};

// "Title" starts active and "Terms" inactive, so a fresh install must change both and a later
// start neither.
const char* kCheckRun = R"({"objects": [
  {"name": "Title", "components": [{"type": "CheckRun", "intro": "Terms"}]},
  {"name": "Terms", "active": false}]})";

}  // namespace

// An absent value and 0 both mean a first start. Any other stored number, even a negative one,
// counts as a later start.
TEST(CheckRun, FreshInstallShowsTheFirstStartObjectLaterStartsDoNot) {
  struct Case {
    int stored;  // -1: absent
    bool titleActive, termsActive;
  } cases[] = {{-1, false, true}, {0, false, true}, {1, true, false}, {7, true, false}, {-3, true, false}};
  for (const Case& c : cases) {
    HeadlessWorld w;
    // -1 only marks "store nothing" in the table, which is why the negative case uses -3.
    if (c.stored != -1) w.settings->setInt("CheckTermsOfUse", c.stored);
    w.loadText(kCheckRun);
    w.step();
    EXPECT_EQ(w.obj("Title").activeSelf(), c.titleActive) << c.stored;
    EXPECT_EQ(w.obj("Terms").activeSelf(), c.termsActive) << c.stored;
  }
}

// The object hides itself before it reaches for "intro". With the reference missing the step stops
// there, so the title is gone and nothing replaces it.
TEST(CheckRun, WithoutIntroItHasHiddenItselfWhenItEnds) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [{"name": "Title", "components": [{"type": "CheckRun"}]}]})");
  w.step();
  EXPECT_FALSE(w.obj("Title").activeSelf());
  EXPECT_TRUE(w.logged("engine: CheckRun on \"Title\" (first frame): missing reference \"intro\""));
}

TEST(Intro, StartsItsSoundOneAndAHalfSecondsAfterItsFirstFrame) {
  FlowContent content;
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [{"name": "I", "components": [{"type": "Sound", "clip": "sounds/click.wav"}, {"type": "intro"}]}]})");
  w.step(90);  // first frame at frame 1; 1.5 s later is frame 91
  EXPECT_EQ(w.audio.countPlays("sounds/click.wav"), 0u);
  // At 60 frames a second 1.5 s is 90 frames, counted from frame 1, so the sound is due in frame
  // 91 and not one frame sooner.
  w.step();
  EXPECT_EQ(w.audio.countPlays("sounds/click.wav"), 1u);
}

TEST(GameManager, ReadsTheSelectedToyAndLoadScreenGoesToLoading) {
  FlowContent content;
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [{"name": "GM", "components": [{"type": "GameManager"}]}]})");
  w.step();
  // Nothing is stored yet, so this is the default.
  EXPECT_EQ(w.get<game::GameManager>("GM").toySelected, "toy 1");
  w.settings->setText("toySelected", "toy 3");
  // The choice is read when the scene starts, so the new value shows only after the scene is
  // loaded again.
  w.loadText(R"({"objects": [{"name": "GM", "components": [{"type": "GameManager"}]}]})");
  w.step();
  EXPECT_EQ(w.get<game::GameManager>("GM").toySelected, "toy 3");
  // Loads "Loading" rather than the requested scene and leaves the requested name in
  // nextLevelname. That value belongs to the class within the world, so it survives the scene
  // change.
  game::GameManager::loadScreen(w.world(), "Target");
  w.step();
  EXPECT_EQ(w->sceneName(), "Loading");
  EXPECT_EQ(w->classValues().of<game::GameManager>().nextLevelname, "Target");
}

// Of the levels tried, 2 goes up to 3 while 1 and 5 stay as they are, and an absent level is not
// created.
TEST(WaitingControl, CountsLevelStoresSceneAndSwitchesAfterItsTime) {
  struct Case {
    int level;  // -1 absent
    int levelAfter;
  } cases[] = {{-1, -1}, {2, 3}, {5, 5}, {1, 1}};
  for (const Case& c : cases) {
    FlowContent content;
    HeadlessWorld w(content.path());
    if (c.level != -1) w.settings->setInt("Level", c.level);
    w.loadText(R"({"objects": [{"name": "W", "components": [{"type": "WaitingControl", "time": 0.5, "nameScene": "Target"}]}]})");
    w.step();
    // Asks has() first, because reading an absent level with a default would make it look like a
    // stored 0.
    EXPECT_EQ(w.settings->has("Level") ? w.settings->getInt("Level", 0) : -1, c.levelAfter);
    EXPECT_EQ(w.settings->getInt("Scene", 0), 3);
    // 0.5 s is 30 frames counted from frame 1, so the switch is due in frame 31. These 29 steps
    // end at frame 30, still in the old scene.
    w.step(29);
    EXPECT_EQ(w->sceneName(), "Test");
    w.step();
    EXPECT_EQ(w->sceneName(), "Target");
  }
}

TEST(WaitingControl, LeavingEarlierDropsThePendingSwitch) {
  FlowContent content;
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [{"name": "W", "components": [{"type": "WaitingControl", "time": 0.5, "nameScene": "Target"}]}]})");
  w.step();
  w->switchScene("Home");
  // Far beyond the 30 frames of the pending switch. Had it survived the change to "Home", the
  // world would now be in "Target".
  w.step(100);
  EXPECT_EQ(w->sceneName(), "Home");
}

TEST(NextButton, LogsAndSwitchesWhenPressed) {
  FlowContent content;
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Btn", "components": [{"type": "Collider", "size": [1, 1]}, {"type": "next", "screenName": "Target"}]}]})");
  w.step();
  w.press({0, 0});
  // The logged text has two spaces before the scene name, and the check needs both.
  EXPECT_TRUE(w.logged("Next button:  Target"));
  EXPECT_EQ(w->sceneName(), "Target");
}

TEST(NextScene, ThroughTheLoadingScreenOrDirect) {
  struct Case {
    // Raw JSON fields pasted into the component, so a row can leave a field out altogether. Absent
    // and empty nameLever behave differently: without one a direct button does nothing, while ""
    // still removes gameObj and asks for a switch.
    const char* fields;
    const char* expectScene;
    int clickPlays;
    bool gameObjRemoved;
    const char* target;  // Loading.name after, or nullptr
  } cases[] = {
      // Through the loading screen: autoPlay and the sound do not matter.
      {R"("nameLever": "Target", "isSpecialNext": true, "autoPlay": false, "soundOnClick": "sounds/click.wav")", "AdmobLoading", 0, false, "Target"},
      {R"("isSpecialNext": true)", "AdmobLoading", 0, false, nullptr},
      // Direct.
      {R"("nameLever": "Target", "soundOnClick": "sounds/click.wav", "gameObj": "Extra")", "Target", 1, true, nullptr},
      {R"("nameLever": "Target", "autoPlay": false, "gameObj": "Extra")", "Test", 0, false, nullptr},
      {R"("gameObj": "Extra")", "Test", 0, false, nullptr},
      {R"("nameLever": "", "gameObj": "Extra")", "", 0, true, nullptr},
  };
  for (const Case& c : cases) {
    FlowContent content;
    HeadlessWorld w(content.path());
    w.loadText(std::string(R"({"objects": [{"name": "Extra"}, {"name": "N", "components": [{"type": "nextScene", )") + c.fields +
               "}]}]}");
    w.step();
    // Calls the method by name, so the scene needs neither collider nor camera.
    w->sendMessage(w.obj("N"), "next");
    EXPECT_EQ(w.audio.countPlays("sounds/click.wav"), std::size_t(c.clickPlays)) << c.fields;
    // Checked before the next step, because the scene switch would take "Extra" away anyway and
    // hide whether the button removed it.
    if (c.gameObjRemoved) {
      EXPECT_TRUE(w.obj("Extra").removalPending()) << c.fields;
    }
    // The switch is only requested by the message and happens in the next frame.
    w.step();
    if (std::string(c.expectScene).empty()) {
      // An empty name is a value: the switch is asked for and fails to load (logged).
      EXPECT_TRUE(w.logged("engine: cannot switch to scene \"\": " + content.path() + "/scenes/.json: no scene \"\""));
    } else {
      EXPECT_EQ(w->sceneName(), c.expectScene) << c.fields;
    }
    if (c.target) {
      EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name, c.target);
    } else if (std::string(c.expectScene) == "AdmobLoading") {
      // Without nameLever the trip still goes to the loading screen, and the target stays without
      // a value rather than becoming an empty name.
      EXPECT_FALSE(w->classValues().of<game::LoadingTarget>().name.has_value());
    }
  }
}

TEST(NextScene, TwoLoadingTripsWithoutANewTargetGoToTheSameScene) {
  FlowContent content;
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [{"name": "N", "components": [{"type": "nextScene", "nameLever": "Target", "isSpecialNext": true}]}]})");
  w.step();
  w->sendMessage(w.obj("N"), "next");
  w.step();
  EXPECT_EQ(w->sceneName(), "AdmobLoading");
  w.loadText(R"({"objects": []})");
  // Goes to the loading screen without the button, so nothing sets a target this time. The one
  // from the first trip must still be there, as arriving at the loading screen doesn't clear it.
  w->switchScene("AdmobLoading");
  w.step();
  EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name, "Target");
}

TEST(DontDestroyObject, KeepsItsObjectWithChildrenAcrossSwitches) {
  FlowContent content;
  HeadlessWorld w(content.path());
  w.loadText(R"({"objects": [
    {"name": "Keep", "components": [{"type": "DontDestroyObject"}], "children": [{"name": "Kid"}]},
    {"name": "Parent", "children": [{"name": "Nested", "components": [{"type": "DontDestroyObject"}]}]},
    {"name": "Go"}]})");
  // "Go" is the control: it has no DontDestroyObject and must vanish with the old scene.
  w->switchScene("Target");
  w.step();
  EXPECT_NE(w.tryObj("Keep"), nullptr);
  EXPECT_NE(w.tryObj("Keep/Kid"), nullptr);
  EXPECT_NE(w.tryObj("Nested"), nullptr);  // lifted to the top when kept
  EXPECT_EQ(w.tryObj("Go"), nullptr);
  // Keeping a nested object does not keep its parent, which is why "Nested" has to be lifted out
  // first.
  EXPECT_EQ(w.tryObj("Parent"), nullptr);
}

TEST(BackToExit, FindsTheScenesGameManager) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [{"name": "GM", "components": [{"type": "GameManager"}]}, {"name": "B", "components": [{"type": "BackToExit"}]}]})");
  w.step();
  // The scene gives BackToExit no reference, so it must have found the component on "GM" by
  // itself. The pointers are compared to make sure it is that very one.
  EXPECT_EQ(w.get<game::BackToExit>("B").gameManager.get(), w.obj("GM").find<game::GameManager>());
}
