// The next-step hint of the activity scenes and the home menu as shipped: which object glows
// (and where the hand carries it) after the child has been idle at a given moment of each
// activity, and when the hint goes.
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

/// Loads `scene` as the chained game reaches it: after the first scene, whose service object
/// the menu's promotion asks (without it the promotion popup stays open).
void enter(HeadlessWorld& w, const std::string& scene) {
  w.loadScene("Start");
  w.loadScene(scene);
}

game::NextStepHint& hintOf(HeadlessWorld& w) { return w.get<game::NextStepHint>("NextStepHint"); }

/// The path of the glowing object, "" when nothing glows (and then the glow and the hand
/// are off).
std::string glowing(HeadlessWorld& w) {
  game::NextStepHint& h = hintOf(w);
  engine::Object* o = h.hinted.get();
  EXPECT_EQ(w.get<engine::SpriteDrawing>("NextStepHint/Glow").enabled, o != nullptr);
  EXPECT_EQ(w.get<engine::SpriteDrawing>("NextStepHint/Hand").enabled, o != nullptr);
  return o ? o->path() : "";
}

/// Where the place mark of a drag stands; none (false) while it is not shown.
bool placeMarked(HeadlessWorld& w, engine::Vec2& at) {
  engine::Object* o = w.tryObj("NextStepHint/Place");
  if (!o || !o->activeInScene() || !o->find<engine::SpriteDrawing>()->enabled) return false;
  at = {o->position().x, o->position().y};
  return true;
}

/// The world middle of what the child touches: the contact area, else the position.
engine::Vec2 middleOf(engine::Object& o) {
  if (const auto* c = o.find<engine::Collider>()) return c->worldCentre();
  return {o.position().x, o.position().y};
}

/// Where the hand carries the glowing object, "" for a tap.
std::string carriedTo(HeadlessWorld& w) {
  engine::Object* o = hintOf(w).hintedTo.get();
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
const std::string kLoad1Out = kWashed + "tap @Machine/DoorButton\nwait 5\n";
const std::string kLoad1Home = kLoad1Out + "tap -0.6 -0.1\nwait 30\n";

struct Moment {
  const char* scene;
  std::string played;  ///< replay text played before the child goes idle
  const char* glows;   ///< "" for nothing
  const char* to = "";  ///< where the hand carries it, "" for a tap
  float idle = 6;       ///< seconds without progress before it shows
};

}  // namespace

TEST(NextStepHint, AfterIdleSecondsTheObjectOfTheNextStepGlowsAndTheHandShowsWhereItGoes) {
  const Moment moments[] = {
      {"Washing", "", "Machine/Door", "", 2},  // the scene's first hint comes sooner
      {"Washing", kDoorOpen, "Load1", "Machine/Opening"},
      {"Washing", kLoad1In, "Machine/Door"},
      {"Washing", kDoorShut, "Cup"},
      {"Washing", kPoured, "Tap"},
      {"Washing", kWatered, "Machine/Power"},
      {"Washing", kWashing, ""},  // the wash runs for ten seconds: nothing to do but watch
      {"Washing", kWashed, "Machine/Door"},
      {"Washing", kLoad1Out, "Load1"},  // the washed load in the open machine: a tap sends it home
      {"Washing", kLoad1Home, "Load2", "Machine/Opening"},
      {"Washing", readContent("replays/Washing.txt"), "Next"},
      {"Hanging", "", "Tshirt", "Holder"},
      {"Hanging", "drag @Tshirt 0 -1.6 20\nwait 10\n", "Chay", "Holder"},
      {"Hanging", "drag @Tshirt 0 -1.6 20\nwait 10\ndrag @Chay 0.3 -1.5 16\nwait 160\n", "Holder", "Line"},
      {"Hanging", readContent("replays/Hanging.txt"), "Next"},
      {"Sorting", "", "Nana/ColourShirt", "BasketColour"},
      {"Sorting", "drag @Nana/ColourShirt 0.6 -3.4 18\nwait 8\n", "Nana/WhiteShirt", "BasketWhite"},
      {"Sorting", readContent("replays/Sorting.txt"), "Next"},
      {"LineUp", "", "Bib", "SpotBib"},
      {"LineUp", "drag @Bib @SpotBib 20\nwait 8\n", "Hat", "SpotHat"},
      {"LineUp", readContent("replays/LineUp.txt"), "Next"},
      {"DressUp", "wait 80\n", "BarDressUp/CatHair"},
      {"DressUp", "wait 80\ntap @BarDressUp/CatHair\nwait 80\n", "ShelfHair/Hair0"},
      {"DressUp", "wait 80\ntap @BarDressUp/BarDown\nwait 80\n", "BarShoesFace/CatBoots"},
      {"DressUp", readContent("replays/DressUp.txt"), "Next"},
      {"Home", "wait 40\ntap @Tip/Close\nwait 10\n", "Menu/WashingHolder/Washing", "", 16},
      {"HomeLoading", "", "ReadyDialog/Buttons/Go"},  // on the dialog that stops the game
      {"End", "", "HomeHolder/Home"},
      {"End", "wait 10\ntap @HomeHolder/Home\nwait 10\n", "HomeHolder/Home"},  // the end menus are open
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(std::string(m.scene) + " after:\n" + m.played);
    HeadlessWorld w;
    enter(w, m.scene);
    w.replay(m.played);
    // Idle from the last progress on (the played text may end in a wait).
    ASSERT_LT(hintOf(w).sinceProgress, m.idle - 1);
    for (int f = 0; f < m.idle * kSecond && hintOf(w).sinceProgress < m.idle - 1; ++f) w.step();
    EXPECT_EQ(glowing(w), "") << "a second too early";
    w.step(2 * kSecond);
    EXPECT_EQ(glowing(w), m.glows);
    EXPECT_EQ(carriedTo(w), m.to);
    engine::Vec2 mark;
    ASSERT_EQ(placeMarked(w, mark), *m.to != 0) << "the place of a drag, and only of a drag, is marked";
    if (*m.to) {
      const engine::Vec2 middle = middleOf(w.obj(m.to));
      EXPECT_NEAR(mark.x, middle.x, 0.01f);
      EXPECT_NEAR(mark.y, middle.y, 0.01f);
    }
  }
}

// Whatever hint the child sees first on entering the washing, it is on the door: a load
// carried onto the shut door only glides home.
TEST(NextStepHint, TheFirstHintOfTheWashingIsOnTheDoor) {
  HeadlessWorld w;
  w.loadScene("Washing");
  const engine::Vec3 door = w.obj("Machine/Door").position();
  bool seen = false;
  for (int f = 0; f < 4 * kSecond; ++f) {
    w.step();
    engine::DrawList list;
    w->drawList(list);
    for (const engine::DrawItem& it : list.items) {
      const std::string& p = it.sprite.image.path;
      if (it.kind != engine::DrawItem::Kind::Sprite || p.find("art/common/hint-") != 0) continue;
      seen = true;
      const float dx = it.sprite.centre.x - door.x, dy = it.sprite.centre.y - door.y;
      ASSERT_LT(dx * dx + dy * dy, 1.5f * 1.5f) << p << " at frame " << f << " is drawn away from the door";
    }
  }
  EXPECT_TRUE(seen) << "no hint within four seconds";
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

TEST(NextStepHint, HidesWhileAPopupLiesOverTheScene) {
  HeadlessWorld w;
  enter(w, "Home");
  w.step(17 * kSecond);
  ASSERT_EQ(glowing(w), "Menu/WashingHolder/Washing");
  w.replay("tap @PrivacyCorner/PrivacyFrame/Shield\n");
  ASSERT_TRUE(w.obj("PrivacyCorner/Privacy").activeInScene());
  w.step(5 * kSecond);
  EXPECT_EQ(glowing(w), "") << "the grown-ups' popup is open";
  w.replay("tap @PrivacyCorner/Privacy/Close\n");
  ASSERT_FALSE(w.obj("PrivacyCorner/Privacy").activeInScene());
  w.step(3 * kSecond + 10);
  EXPECT_EQ(glowing(w), "Menu/WashingHolder/Washing");
}

// "Ready to play?" stops the game until it is answered: its play button is hinted over the
// dialog all the same, and a dialog opened over it (the quit dialog) hides the hint again.
TEST(NextStepHint, HintsTheButtonOfTheUppermostDialogOverItEvenWhileItStopsTheGame) {
  HeadlessWorld w;
  w.loadScene("HomeLoading");
  w.step(7 * kSecond);
  ASSERT_TRUE(w->gameStopped());
  ASSERT_EQ(glowing(w), "ReadyDialog/Buttons/Go");
  engine::DrawList list;
  w->drawList(list);
  int panel = -1, glow = -1, hand = -1;
  for (int i = 0; i < static_cast<int>(list.items.size()); ++i) {
    const std::string& p = list.items[static_cast<std::size_t>(i)].sprite.image.path;
    if (p == "art/common/panel.svg") panel = i;
    if (p == "art/common/hint-glow.svg") glow = i;
    if (p == "art/common/hint-finger.svg") hand = i;
  }
  ASSERT_GE(panel, 0);
  EXPECT_GT(glow, panel) << "the glow is drawn under the dialog's card";
  EXPECT_GT(hand, glow) << "the hand is drawn under the glow";

  w.back();  // the quit dialog, over the question
  w.step();
  EXPECT_EQ(glowing(w), "");
  w.step(10 * kSecond);
  EXPECT_EQ(glowing(w), "") << "the quit dialog lies over the hinted button";
  w.back();
  w.step(kSecond);
  EXPECT_EQ(glowing(w), "ReadyDialog/Buttons/Go");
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
      {R"({"distance": "Door", "atMost": 1})", "two object paths"},
      {R"({"distance": ["Door", "Window"], "atMost": 1})", "no object \"Window\""},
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
