// The next-step glow of the activity scenes as shipped: which object glows after the child
// has been idle at a given moment of each activity, and when the glow goes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/next_step_hint.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

constexpr int kSecond = 60;  // headless frames

std::string readContent(const std::string& relative) {
  std::ifstream in(std::string(LD_CONTENT_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

game::NextStepHint& hintOf(HeadlessWorld& w) { return w.get<game::NextStepHint>("NextStepHint"); }

/// The path of the glowing object, "" when nothing glows (and then the glow is off).
std::string glowing(HeadlessWorld& w) {
  game::NextStepHint& h = hintOf(w);
  engine::Object* o = h.hinted.get();
  EXPECT_EQ(w.get<engine::SpriteDrawing>("NextStepHint/Glow").enabled, o != nullptr);
  return o ? o->path() : "";
}

// Washing played up to a moment, line by line as the committed replay plays it.
const std::string kDoorOpen = "tap @Machine/DoorButton\nwait 5\n";
const std::string kLoad1In = kDoorOpen + "drag -6.6 -2.65 -0.2 0.0 40\nwait 30\n";
const std::string kDoorShut = kLoad1In + "tap @Machine/DoorButton\nwait 5\n";
const std::string kPoured = kDoorShut + "tap @Cup\nwait 160\n";
const std::string kWatered = kPoured + "tap @Tap\nwait 5\n";
const std::string kWashing = kWatered + "tap @Machine/Power\nwait 5\n";
const std::string kWashed = kWatered + "tap @Machine/Power\nwait 620\n";
const std::string kLoad1Home = kWashed + "tap @Machine/DoorButton\nwait 5\ntap -0.6 -0.1\nwait 30\n";

struct Moment {
  const char* scene;
  std::string played;  ///< replay text played before the child goes idle
  const char* glows;   ///< "" for nothing
};

}  // namespace

TEST(NextStepHint, AfterSixIdleSecondsTheObjectOfTheNextStepGlows) {
  const Moment moments[] = {
      {"Washing", "", "Machine/Door"},
      {"Washing", kDoorOpen, "Load1"},
      {"Washing", kLoad1In, "Machine/Door"},
      {"Washing", kDoorShut, "Cup"},
      {"Washing", kPoured, "Tap"},
      {"Washing", kWatered, "Machine/Power"},
      {"Washing", kWashing, ""},  // the wash runs for ten seconds: nothing to do but watch
      {"Washing", kWashed, "Machine/Door"},
      {"Washing", kLoad1Home, "Load2"},
      {"Washing", readContent("replays/Washing.txt"), "Next"},
      {"Hanging", "", "Tshirt"},
      {"Hanging", "drag @Tshirt 0 -1.6 20\nwait 10\n", "Chay"},
      {"Hanging", "drag @Tshirt 0 -1.6 20\nwait 10\ndrag @Chay 0.3 -1.5 16\nwait 160\n", "Holder"},
      {"Hanging", readContent("replays/Hanging.txt"), "Next"},
      {"Sorting", "", "Nana/ColourShirt"},
      {"Sorting", "drag @Nana/ColourShirt 0.6 -3.4 18\nwait 8\n", "Nana/WhiteShirt"},
      {"Sorting", readContent("replays/Sorting.txt"), "Next"},
      {"LineUp", "", "Bib"},
      {"LineUp", "drag @Bib @SpotBib 20\nwait 8\n", "Hat"},
      {"LineUp", readContent("replays/LineUp.txt"), "Next"},
      {"DressUp", "wait 80\n", "BarDressUp/CatHair"},
      {"DressUp", "wait 80\ntap @BarDressUp/CatHair\nwait 80\n", "ShelfHair/Hair0"},
      {"DressUp", "wait 80\ntap @BarDressUp/BarDown\nwait 80\n", "BarShoesFace/CatBoots"},
      {"DressUp", readContent("replays/DressUp.txt"), "Next"},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(std::string(m.scene) + " after:\n" + m.played);
    HeadlessWorld w;
    w.loadScene(m.scene);
    w.replay(m.played);
    // Idle from the last progress on (the played text may end in a wait).
    ASSERT_LT(hintOf(w).sinceProgress, 5.0f);
    for (int f = 0; f < 5 * kSecond && hintOf(w).sinceProgress < 5; ++f) w.step();
    EXPECT_EQ(glowing(w), "") << "five idle seconds are not enough";
    w.step(2 * kSecond);
    EXPECT_EQ(glowing(w), m.glows);
  }
}

TEST(NextStepHint, GoesAtATouchAndComesBackAfterQuietSeconds) {
  HeadlessWorld w;
  w.loadScene("Washing");
  engine::Object& door = w.obj("Machine/Door");
  const engine::Vec3 place = door.position(), scale = door.localScale();
  w.step(7 * kSecond);
  ASSERT_EQ(glowing(w), "Machine/Door");
  EXPECT_EQ(door.position(), place) << "the glow never moves the hinted object";
  EXPECT_EQ(door.localScale(), scale) << "the glow never scales the hinted object";

  // A touch on an empty spot of the floor: no progress, but the glow goes at once.
  const engine::Vec2 floor{-2.5f, -4.6f};
  w.press(floor);
  EXPECT_EQ(glowing(w), "");
  w.step(kSecond);
  EXPECT_EQ(glowing(w), "") << "still touching";
  w.release(floor);
  w.step(2 * kSecond);
  EXPECT_EQ(glowing(w), "") << "quiet for two seconds only";
  w.step(kSecond + 10);
  EXPECT_EQ(glowing(w), "Machine/Door") << "still no progress: the glow comes back after three quiet seconds";
}

TEST(NextStepHint, WaitsWhileTheGameIsStopped) {
  HeadlessWorld w;
  w.loadScene("Washing");
  w.step(5 * kSecond);
  w.back();  // the quit dialog opens and stops the game
  w.step(10 * kSecond);
  EXPECT_EQ(glowing(w), "");
  w.back();
  w.step(kSecond + 10);
  EXPECT_EQ(glowing(w), "Machine/Door") << "idle time counts only while the game runs";
  w.back();
  w.step();
  EXPECT_EQ(glowing(w), "") << "an open dialog hides the glow at once";
}

TEST(NextStepHint, ContentMistakesNameTheirLine) {
  const std::string scene = R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Door", "components": [{"type": "ChangeAnimation"}]},
    {"name": "Hint", "components": [{"type": "NextStepHint", "steps": [
      {"hint": "Door", "when": [%TEST%]}]}]}]})";
  const struct {
    const char* test;
    const char* problem;
  } cases[] = {
      {R"({"field": "Door:ChangeAnimation.stat", "is": 1})", "ChangeAnimation has no field \"stat\""},
      {R"({"field": "Door:ClickButton.state", "is": 1})", "\"Door\" has no ClickButton"},
      {R"({"field": "Door.state", "is": 1})", "\"Path:Type.field\""},
      {R"({"active": "Window", "is": true})", "no object \"Window\""},
      {R"({"children": "Door", "atLeast": "two"})", "expected a number"},
      {R"({"children": "Door"})", "needs \"is\""},
      {R"({"active": "Door", "children": "Door", "is": 1})", "reads one value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test);
    std::string text = scene;
    text.replace(text.find("%TEST%"), 6, c.test);
    HeadlessWorld w;
    try {
      w.loadText(text);
      ADD_FAILURE() << "the scene loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("<Test>:5: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
}
