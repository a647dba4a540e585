// The Washing scene as shipped: its committed replay plays both washes through with the
// pointer only, and every animation state the behaviours set has a clip.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "shell/loading_target.h"
#include "support/headless_world.h"
#include "washing/cup_down.h"
#include "washing/move_thing.h"
#include "washing/power_on.h"

using testsupport::HeadlessWorld;

namespace {

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that. LD_CONTENT_DIR must be defined by the build as a string.
std::string readContent(const std::string& relative) {
  std::ifstream in(std::string(LD_CONTENT_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(WashingScene, ReplayWashesBothLoadsAndShowsTheGoal) {
  HeadlessWorld w;
  w.loadScene("Washing");
  std::string replay = readContent("replays/Washing.txt");
  ASSERT_FALSE(replay.empty());
  w.replay(replay);

  const std::string home1 = "(-6.60, -2.70, -2.00)", home2 = "(6.60, -2.70, -2.00)";
  const std::string pressed = "MoveThing checkFinish    ", released = "MoveThing OnMouseUp checkFinish    ";
  EXPECT_EQ(w.log(), (std::vector<std::string>{
                         "Door onClick:   False",                                 // open
                         home1, pressed + "False", released + "False",            // load 1 in
                         "Door onClick:   True",                                  // close
                         "Door onClick:   False",                                 // open after the wash
                         home1, pressed + "True", released + "True",              // load 1 home
                         home2, pressed + "False", released + "False",            // load 2 in
                         "Door onClick:   True",                                  // close
                         "Door onClick:   False",                                 // open after the wash
                         home2, pressed + "True", released + "True",              // load 2 home
                         home1, pressed + "True", released + "True",              // marks and cheer
                     }));

  engine::Object* next = w->findPath("Next");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FLOAT_EQ(next->position().z, -7);
  auto& goal = w.get<engine::SpriteDrawing>("Goalss");
  EXPECT_TRUE(goal.enabled);
  EXPECT_EQ(goal.layer, "Layer5");
  EXPECT_EQ(goal.order, 100);
  for (const char* name : {"Load1", "Load2"}) {
    SCOPED_TRACE(name);
    auto& t = w.get<game::MoveThing>(name);
    EXPECT_TRUE(t.washed);
    EXPECT_FALSE(t.inMachine);
    EXPECT_TRUE(w.obj(name).position() == t.home);
  }
  for (const char* mark : {"Finish1", "Finish2"}) EXPECT_TRUE(w.get<engine::SpriteDrawing>(mark).enabled);
  EXPECT_EQ(w.get<engine::TextLabel>("Machine/Countdown/Digits").text, "00");
  EXPECT_EQ(w.get<game::PowerOn>("Machine/Power").time, 0);
  EXPECT_FALSE(w.get<game::CupDown>("Cup").onExist);

  EXPECT_EQ(w.audio.countPlays("sounds/water.ogg"), 1u);
  EXPECT_EQ(w.audio.countPlays("sounds/pour.ogg"), 2u);  // the power button's click refilled the cup
  EXPECT_EQ(w.audio.countPlays("sounds/machine-start.ogg"), 2u);
  EXPECT_EQ(w.audio.countPlays("sounds/cheer.ogg"), 1u);

  // "Next" leads on through the loading screen.
  w.tap({next->position().x, next->position().y});
  EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name, std::optional<std::string>("Hanging"));
  EXPECT_EQ(w->sceneName(), "AdmobLoading");
}

// The table repeats by hand the states that the behaviours write. A behaviour that gets a new
// state needs it added here, or a scene without its clip goes unnoticed.
TEST(WashingScene, EveryStateTheBehavioursSetHasAClip) {
  HeadlessWorld w;
  w.loadScene("Washing");
  struct Case {
    const char* animator;
    std::vector<int> states;
  } cases[] = {
      {"Helper", {0, 1, 2}},           // MoveThing and PowerOn's figure
      {"Hint", {0, 1, 2}},             // MoveThing's hint
      {"Machine/Door", {0, 1}},        // door switch; PowerOn [3], CupDown [3]
      {"Machine/Power", {0, 1}},       // PowerOn [0], ClickButton's block, CupDown [2]
      {"Machine/Wash1", {0, 1}},       // PowerOn [1]
      {"Machine/Wash2", {0, 1}},       // PowerOn [2]
      {"Cup", {0, 1, 2}},              // CupDown [0]; 1 again through ChangeAnimators
      {"SoapSwirl", {0, 1}},           // CupDown [1]
      {"Water", {0, 1}},               // WashingWater [0]
      {"Tub/Splash", {0, 1}},          // WashingWater [1]
      {"Tub", {0, 1}},                 // WashingWater [2]
  };
  for (auto& c : cases) {
    auto& a = w.get<engine::Animator>(c.animator);
    // Clips are looked up by state number, so a count of 1 means that the state has one.
    for (int s : c.states) EXPECT_EQ(a.clips.count(s), 1u) << c.animator << " state " << s;
  }
  w.step(3);
  // rfind with position 0 can match at the very start only, so npos means that the line does not
  // begin with "engine:".
  for (auto& line : w.log()) EXPECT_EQ(line.rfind("engine:", 0), std::string::npos) << line;
}

TEST(WashingScene, TheBabyComesBackWhereItStartedAfterEachZoomInAndOut) {
  HeadlessWorld w;
  w.loadScene("Washing");
  w.step();
  engine::Object& baby = w.obj("Baby");
  // Copies taken before the first zoom. Both rounds are compared with them and not with the end of
  // the round before.
  const engine::Vec3 start = baby.position(), startScale = baby.localScale();
  auto tapButton = [&](const char* path) {
    // The button's place is looked up again for each tap.
    engine::Vec3 p = w.obj(path).position();
    w.tap({p.x, p.y});
    // The margin over the zoom's length matters: values read in the middle of a zoom would fail
    // the exact scale checks below.
    w.step(70);  // a zoom takes about 50 frames
  };
  // The second round catches a zoom that comes back properly once but starts the next time from
  // altered values.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    tapButton("ZoomButtons/ZoomIn");
    EXPECT_FLOAT_EQ(baby.localScale().x, 2);
    tapButton("ZoomButtons/ZoomOut");
    EXPECT_FLOAT_EQ(baby.localScale().x, startScale.x);
    EXPECT_FLOAT_EQ(baby.localScale().y, startScale.y);
    EXPECT_NEAR(baby.position().x, start.x, 1e-4);
    EXPECT_NEAR(baby.position().y, start.y, 1e-4);
  }
}

namespace {

struct Drawn {
  float left, right, bottom, top;
  bool overlaps(const Drawn& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

/// Where the frame draws the pictures whose file name starts with `prefix`.
std::vector<Drawn> drawnPictures(HeadlessWorld& w, const std::string& prefix) {
  engine::DrawList list;
  w->drawList(list);
  std::vector<Drawn> out;
  for (const auto& it : list.items) {
    if (it.kind != engine::DrawItem::Kind::Sprite || it.sprite.image.path.rfind(prefix, 0) != 0) continue;
    const engine::Vec2 c = it.sprite.centre, h{std::abs(it.sprite.size.x) / 2, std::abs(it.sprite.size.y) / 2};
    out.push_back({c.x - h.x, c.x + h.x, c.y - h.y, c.y + h.y});
  }
  return out;
}

}  // namespace

// Nothing a child still taps or watches lies under another picture: the celebration leaves the
// cup and the zoom buttons free, and the zoomed-in baby stays above the helper's head.
TEST(WashingScene, TheGoalAndTheZoomedBabyDrawOverNothingElse) {
  HeadlessWorld w;
  w.loadScene("Washing");
  w.replay(readContent("replays/Washing.txt"));
  ASSERT_TRUE(w.obj("Next").activeInScene());
  const std::vector<Drawn> goal = drawnPictures(w, "art/washing/goal-clean");
  ASSERT_EQ(goal.size(), 1u);
  for (const char* free : {"art/washing/cup", "art/playground/zoom-", "art/washing/baby"})
    for (const Drawn& d : drawnPictures(w, free)) EXPECT_FALSE(goal[0].overlaps(d)) << "the goal is drawn over " << free;

  w.replay("tap @ZoomButtons/ZoomIn\nwait 70\n");
  ASSERT_FLOAT_EQ(w.obj("Baby").localScale().x, 2);
  for (float helperX : {-4.1f, -3.1f}) {  // where the loads send the helper
    w.obj("Helper").setPositionXY(helperX, -1.5f);
    const std::vector<Drawn> baby = drawnPictures(w, "art/washing/baby"), helper = drawnPictures(w, "art/common/helper-");
    ASSERT_EQ(baby.size(), 1u);
    ASSERT_EQ(helper.size(), 1u);
    EXPECT_FALSE(baby[0].overlaps(helper[0])) << "the zoomed baby covers the helper at x " << helperX;
  }
}

