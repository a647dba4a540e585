// Sliding bars and shelves: time to open, limits, starting outside the limits, own axes,
// category buttons, and the bar buttons that close every shelf they name.
#include <gtest/gtest.h>

#include <string>

#include "dressup/shelves.h"
#include "support/headless_world.h"

using game::ChangeContainer;
using game::SelectItem;
using game::TranslateContainer;
using testsupport::HeadlessWorld;

namespace {

// Each test builds a small scene as JSON text, loads it into a headless world, steps frames or
// taps a point, then reads positions, flags or the log back. Two builders feed most tests:
// panelScene gives one moving panel for speed and limit checks, barsScene a full set of bars,
// shelves and buttons for taps. Flags are read right after a tap, but positions only after more
// frames, because a panel slides towards the side its flag asks for.
const char* kCamera =
    R"({"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]})";

/// One panel at (x, 1, 3) rotated by `rotation`; a bar with `onMove`, or a shelf watching a
/// button whose `onTranslate` is `open`.
std::string panelScene(bool bar, float x, bool open, float rotation = 0) {
  // Two JSON keys without braces, spliced in after the panel's name in either scene.
  std::string at = R"("position": [)" + std::to_string(x) + R"(, 1, 3], "rotation": )" + std::to_string(rotation);
  std::string flag = open ? "true" : "false";
  if (bar)
    return R"({"objects": [{"name": "Panel", )" + at + R"(, "components": [{"type": "ChangeContainer", "onMove": )" +
           flag + "}]}]}";
  return R"({"objects": [{"name": "Button", "components": [{"type": "SelectItem", "onTranslate": )" + flag +
         R"(}]}, {"name": "Panel", )" + at +
         R"(, "components": [{"type": "TranslateContainer", "selectItem": "Button"}]}]})";
}

float panelX(HeadlessWorld& w) { return w.obj("Panel").position().x; }

struct OpenCase {
  const char* name;
  bool bar;
  float closedX, openX;
};

// The timing loop compares positions with openX exactly, so these must be the very floats at which
// the panels come to rest.
const OpenCase kPanels[] = {{"category bar", true, -6, -3.53f}, {"shelf", false, -7, -2}};

}  // namespace

TEST(Shelves, PanelsOpenFromTheClosedLimitInTheirTime) {
  // A bar needs 1.235 s (2.47 units at 2 per second), a shelf 1.25 s (5 units at 4 per
  // second): the first frame that ends at or after that time finds the panel at its open limit
  // (give or take the rounding of the summed steps), and it rests there.
  for (const auto& c : kPanels) {
    // The lengths matter: at 1/60 s a bar needs 74.1 frames, so its 75th is cut short by the
    // limit, while a shelf needs exactly 75 and depends on how the steps round.
    for (float dt : {1.0f / 60, 1.0f / 30, 0.01f}) {
      SCOPED_TRACE(std::string(c.name) + " at frames of " + std::to_string(dt) + " s");
      HeadlessWorld w;
      w.loadText(panelScene(c.bar, c.closedX, true));
      float seconds = (c.openX - c.closedX) / (c.bar ? 2.0f : 4.0f);
      int frames = 0;
      // The cap ends the loop if a panel never reaches its limit; the slowest case here needs only
      // about 125 frames.
      while (panelX(w) != c.openX && frames < 1000) {
        w->step(dt);
        ++frames;
        if (panelX(w) != c.openX) {
          // Until it arrives the panel must be left of the limit, so overshooting by even one
          // frame fails.
          EXPECT_LT(panelX(w), c.openX);
        }
      }
      // Together the two bounds pin the arrival frame. For a bar at 1/60 s, 75 frames last 1.25 s,
      // not less than 1.235, and 74 last 1.233 s, not more. A shelf that rounding delays to frame
      // 76 still passes, as 75 frames last 1.25 s.
      EXPECT_GE(frames * dt, seconds - 1e-4f);
      EXPECT_LE((frames - 1) * dt, seconds + 1e-3f);
      w.step(30);
      EXPECT_EQ(panelX(w), c.openX);
      EXPECT_EQ(w.obj("Panel").position().y, 1);
      EXPECT_EQ(w.obj("Panel").position().z, 3);
    }
  }
}

TEST(Shelves, PanelsStartingOutsideTheirLimitsLandOnOneOnTheFirstFrame) {
  struct Case {
    const char* name;
    bool bar, open;
    float startX, firstX, secondX;
  };
  // The first frame only puts the panel on the limit it lies beyond; sliding starts with the
  // second. A closing bar at 2 lands on -3.53, then moves 2/60 to about -3.563. Where the flag
  // already asks for the limit it landed on, the second frame changes nothing.
  const Case cases[] = {
      {"bar right of open, closing", true, false, 2, -3.53f, -3.53f - 2.0f / 60},
      {"bar right of open, opening", true, true, 2, -3.53f, -3.53f},
      {"bar left of closed, opening", true, true, -12, -6, -6 + 2.0f / 60},
      {"shelf right of open, closing", false, false, 0, -2, -2 - 4.0f / 60},
      {"shelf left of closed, closing", false, false, -20, -7, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    w.loadText(panelScene(c.bar, c.startX, c.open));
    w.step();
    EXPECT_FLOAT_EQ(panelX(w), c.firstX);
    w.step();
    EXPECT_NEAR(panelX(w), c.secondX, 1e-4);
  }
}

TEST(Shelves, PanelsSlideAlongTheirOwnAxes) {
  HeadlessWorld w;
  w.loadText(panelScene(true, -5, true, 90));  // rotated a quarter turn: "open" is upwards
  // Sixty frames of 1/60 s at 2 units per second make 2 units, all in y. That is more than the
  // 1.47 between x = -5 and the open limit, so the limit does not act on the distance slid
  // upwards.
  w.step(60);
  EXPECT_NEAR(w.obj("Panel").position().x, -5, 1e-4);
  EXPECT_NEAR(w.obj("Panel").position().y, 1 + 2, 1e-3);
}

TEST(Shelves, PanelsStandStillWhileTheGameIsStopped) {
  HeadlessWorld w;
  w.loadText(panelScene(false, -7, true));
  // Held before the first frame; otherwise 30 frames would carry the shelf 2 units, to -5.
  w->holdGameStop("test");
  w.step(30);
  EXPECT_FLOAT_EQ(panelX(w), -7);
}

namespace {

/// Three bars, eleven shelves each watching its own open button, a category button that
/// closes shelves 2, 3 and 4, and a bar button of `type` that opens bar 1.
std::string barsScene(const std::string& type, int shelvesNamed = 11, const std::string& bar2 = "Bar2") {
  std::string o = std::string(R"({"objects": [)") + kCamera;
  // Bar 1 starts closed and the other two open, so a correct tap has to change all three flags.
  for (int b = 1; b <= 3; ++b)
    o += R"(, {"name": "Bar)" + std::to_string(b) + R"(", "position": [-6, 0, 0], "components": [{"type": "ChangeContainer", "onMove": )" +
         (b == 1 ? "false" : "true") + "}]}";
  // Every button starts with its flag up, so a shelf found closed was closed by the tap.
  for (int s = 1; s <= 11; ++s) {
    std::string n = std::to_string(s);
    o += R"(, {"name": "Button)" + n + R"(", "components": [{"type": "SelectItem", "onTranslate": true}]})";
    o += R"(, {"name": "Shelf)" + n + R"(", "position": [-7, 0, 0], "components": [{"type": "TranslateContainer", "selectItem": "Button)" + n + R"("}]})";
  }
  // The category button lies at y = 3 and the bar button at y = -3, so that a tap can hit one
  // without the other.
  o += R"(, {"name": "Category", "position": [0, 3, 0], "components": [{"type": "Collider"},
           {"type": "SelectItem", "container1": "Shelf2", "container2": "Shelf3", "container3": "Shelf4"}]})";
  o += R"(, {"name": "Watched", "position": [-7, 0, 0], "components": [{"type": "TranslateContainer", "selectItem": "Category"}]})";
  o += R"(, {"name": "BarButton", "position": [0, -3, 0], "components": [{"type": "Collider"}, {"type": ")" + type +
       R"(", "changeContainer1": "Bar1", "changeContainer2": ")" + bar2 + R"(", "changeContainer3": "Bar3")";
  // Shelves past shelvesNamed get no key at all, which is how a test makes a gap.
  for (int s = 1; s <= shelvesNamed; ++s) o += R"(, "container)" + std::to_string(s) + R"(": "Shelf)" + std::to_string(s) + "\"";
  return o + "}]}]}";
}

// A shelf's state is read from the button it watches, since the scene gives the shelf no flag of
// its own.
bool shelfOpen(HeadlessWorld& w, int s) { return w.get<SelectItem>("Button" + std::to_string(s)).onTranslate; }

}  // namespace

TEST(Shelves, BarButtonsOpenOneBarCloseTwoAndCloseAllElevenShelves) {
  for (const char* type : {"Up", "Down"}) {
    SCOPED_TRACE(type);
    HeadlessWorld w;
    w.loadText(barsScene(type));
    w.step();
    w.tap({0, -3});
    EXPECT_TRUE(w.get<ChangeContainer>("Bar1").onMove);
    EXPECT_FALSE(w.get<ChangeContainer>("Bar2").onMove);
    EXPECT_FALSE(w.get<ChangeContainer>("Bar3").onMove);
    for (int s = 1; s <= 11; ++s) EXPECT_FALSE(shelfOpen(w, s)) << "shelf " << s;
    EXPECT_EQ(w.log(), (std::vector<std::string>{"True  False"}));
    // 80 frames last 1.33 s, enough for a full slide of either kind (1.235 s and 1.25 s).
    w.step(80);
    EXPECT_FLOAT_EQ(w.obj("Bar1").position().x, ChangeContainer::kOpenX);
    EXPECT_FLOAT_EQ(w.obj("Shelf11").position().x, TranslateContainer::kClosedX);
  }
}

TEST(Shelves, BarButtonLogsTheFlagsAsSetWhenItsFirstTwoBarsAreOne) {
  HeadlessWorld w;
  // Bar1 is opened as the first bar and closed again as the second. The line is logged after both
  // writes, so it reads False twice rather than True and False.
  w.loadText(barsScene("Up", 11, "Bar1"));
  w.step();
  w.tap({0, -3});
  EXPECT_EQ(w.log(), (std::vector<std::string>{"False  False"}));
}

TEST(Shelves, BarButtonNamingFewerShelvesClosesThoseAndReportsTheGap) {
  HeadlessWorld w;
  w.loadText(barsScene("Down", 5));
  w.step();
  w.tap({0, -3});
  EXPECT_TRUE(w.get<ChangeContainer>("Bar1").onMove);
  // Shelves are closed in number order up to the first missing name. Only container6 is reported,
  // though 7 to 11 are absent too, and the flags line is already in the log by then.
  for (int s = 1; s <= 5; ++s) EXPECT_FALSE(shelfOpen(w, s)) << "shelf " << s;
  for (int s = 6; s <= 11; ++s) EXPECT_TRUE(shelfOpen(w, s)) << "shelf " << s;
  EXPECT_EQ(w.log(), (std::vector<std::string>{"True  False",
                                               "engine: Down on \"BarButton\" (pressed): missing reference \"container6\""}));
}

TEST(Shelves, CategoryButtonOpensItsShelfAndClosesThreeOthers) {
  HeadlessWorld w;
  w.loadText(barsScene("Up"));
  w.step();
  w.tap({0, 3});
  EXPECT_TRUE(w.get<SelectItem>("Category").onTranslate);
  EXPECT_TRUE(shelfOpen(w, 1));
  EXPECT_FALSE(shelfOpen(w, 2));
  EXPECT_FALSE(shelfOpen(w, 3));
  EXPECT_FALSE(shelfOpen(w, 4));
  EXPECT_TRUE(shelfOpen(w, 5));
  w.tap({0, 3});  // twice: still open
  w.step(80);
  EXPECT_FLOAT_EQ(w.obj("Watched").position().x, TranslateContainer::kOpenX);
}

TEST(Shelves, CategoryButtonThatClosesItsOwnShelfLeavesItClosed) {
  HeadlessWorld w;
  w.loadText(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "Category", "components": [{"type": "Collider"},
      {"type": "SelectItem", "container1": "Own", "container2": "Own", "container3": "Own"}]},
    {"name": "Own", "position": [-7, 0, 0], "components": [{"type": "TranslateContainer", "selectItem": "Category"}]}]})");
  w.step();
  // The shelf named in all three containers watches this same button, so closing it clears the
  // flag that the tap raises. The closing has to come last for the flag to end up down.
  w.tap({0, 0});
  EXPECT_FALSE(w.get<SelectItem>("Category").onTranslate);
  w.step(80);
  EXPECT_FLOAT_EQ(w.obj("Own").position().x, TranslateContainer::kClosedX);
}

TEST(Shelves, CreateSelectItemOpensItsBarBeforeTheFirstFrame) {
  HeadlessWorld w;
  w.loadText(R"({"objects": [
    {"name": "Start", "components": [{"type": "CreateSelectItem", "changeContainer": "Bar"}]},
    {"name": "Bar", "position": [-6, 0, 0], "components": [{"type": "ChangeContainer"}]}]})");
  // Loading alone leaves the flag down; the first frame raises it before the bar moves, so that
  // same frame already slides the bar by 2/60.
  EXPECT_FALSE(w.get<ChangeContainer>("Bar").onMove);
  w.step();
  EXPECT_TRUE(w.get<ChangeContainer>("Bar").onMove);
  EXPECT_NEAR(w.obj("Bar").position().x, -6 + 2.0f / 60, 1e-4);  // opens from the first frame on
}
