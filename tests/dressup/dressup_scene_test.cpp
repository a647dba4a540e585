// The DressUp scene: its committed replay dresses the character in every category, turns the
// hair page and waits out the countdown; and every icon has a picture to give.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dressup/outfit_changers.h"
#include "shell/next_step_hint.h"
#include "shell/scene_flow.h"
#include "support/headless_world.h"

using game::ChangeSprite;
using testsupport::HeadlessWorld;

namespace {

// A file that cannot be opened comes back as an empty string rather than an error, so the caller
// has to check for that before using the text.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(DressUpScene, ReplayDressesTheCharacterAndReachesTheGoal) {
  HeadlessWorld w;
  w.loadScene("DressUp");
  std::string replay = readFile(std::string(LD_CONTENT_DIR) + "/replays/DressUp.txt");
  ASSERT_FALSE(replay.empty());
  w.replay(replay);

  struct Part {
    const char* path;
    int picture;
    const char* image;
  };
  // Page 1 gives state + 7, so picture 11 comes from an icon with state 4. The single-page
  // changers give state + 1, so clothes 3 comes from state 2.
  const Part parts[] = {{"Character/Hair", 11, "art/dressup/hair-11.svg"},  // page 1, fifth icon
                        {"Character/Skirt", 1, "art/dressup/skirt-1.svg"},
                        {"Character/Clothes", 3, "art/dressup/clothes-3.svg"},
                        {"Character/Boots", 4, "art/dressup/boot-4.svg"},
                        {"Character/Face", 5, "art/dressup/face-5.svg"}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.path);
    // The switch's number and the drawn image are checked separately, because a number could
    // change without the new picture reaching the drawing.
    EXPECT_EQ(w.get<ChangeSprite>(p.path).state, p.picture);
    EXPECT_EQ(w.get<engine::SpriteDrawing>(p.path).sprite.path, p.image);
  }

  // Each boot changer runs a countdown of its own and writes to the same text, so all of them must
  // have run out before the "0" below can stand.
  for (auto* boot : w->findAllByType<game::ChangeBoot>()) EXPECT_EQ(boot->countShown, 0) << boot->object().path();
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "0");
  engine::Object& next = w.obj("Next");
  EXPECT_TRUE(next.activeInScene());
  EXPECT_FLOAT_EQ(next.position().z, -7);
  EXPECT_FLOAT_EQ(next.position().x, 7.0f);
  EXPECT_FLOAT_EQ(next.position().y, -3.85f);
  EXPECT_TRUE(next.find<game::nextScene>()->isSpecialNext);
  auto& goal = w.get<engine::SpriteDrawing>("Goals");
  EXPECT_TRUE(goal.enabled);
  EXPECT_EQ(goal.layer, "Layer5");
  EXPECT_EQ(goal.order, 100);

  // The second bar is out, the first tucked away, the make-up shelf open.
  EXPECT_FLOAT_EQ(w.obj("BarShoesFace").position().x, game::ChangeContainer::kOpenX);
  EXPECT_FLOAT_EQ(w.obj("BarDressUp").position().x, game::ChangeContainer::kClosedX);
  EXPECT_FLOAT_EQ(w.obj("ShelfFace").position().x, game::TranslateContainer::kOpenX);
  EXPECT_FLOAT_EQ(w.obj("ShelfHair").position().x, game::TranslateContainer::kClosedX);

  // Flying copies are made without a parent, so looking through the scene's roots is enough to
  // find one that never landed.
  for (engine::Object* o : w->sceneRoots()) EXPECT_EQ(o->name().find("(Clone)"), std::string::npos) << o->name();
  EXPECT_EQ(w.countLogged("True  False"), 1u);
  // Only lines that start with "engine: " count as failures; the game's own line checked above is
  // allowed.
  for (auto& line : w.log()) EXPECT_NE(line.rfind("engine: ", 0), 0u) << line;
  EXPECT_EQ(w.audio.countPlays("sounds/pop.ogg"), 4u);  // hair twice, skirt, boots
  // One sparkle for each copy that popped, so all four landed. Clothes fly silently and make-up
  // sends no copy.
  EXPECT_EQ(w.audio.countPlays("sounds/sparkle.ogg"), 4u);
}

// A slow four-year-old still choosing is not told it is over: the goal and "Next" wait 90
// seconds, and even then the hint leads to the shelves while the figure stands undressed.
TEST(DressUpScene, TheCountdownGivesNinetySecondsAndTheHintShowsTheShelvesFirst) {
  HeadlessWorld w;
  w.loadScene("DressUp");
  // Either sign of the ending counts, so the check at 89 seconds fails even if just one of them
  // comes early.
  auto over = [&] { return w.obj("Next").activeInScene() || w.get<engine::SpriteDrawing>("Goals").enabled; };
  // Gives the path of the object the hint points at now. A negative step or an empty reference
  // gives an empty string, which makes the comparison fail readably instead of crashing the test.
  auto hinted = [&] {
    auto& h = w.get<game::NextStepHint>("NextStepHint");
    engine::Object* o = h.step >= 0 ? h.steps[static_cast<std::size_t>(h.step)].hint.get() : nullptr;
    return o ? o->path() : std::string();
  };
  // At 60 frames a second this is frame 5340, and the 120 frames that follow reach 5460, so the
  // limit of 5400 is bracketed by a second on both sides.
  w.step(89 * 60);
  EXPECT_FALSE(over()) << "over after 89 seconds";
  w.step(2 * 60);
  ASSERT_TRUE(over());
  EXPECT_EQ(w.get<engine::ScreenText>("GUIText").text, "0");
  EXPECT_EQ(hinted(), "BarDressUp/CatHair") << "the bare figure's first part, not \"Next\"";
}

TEST(DressUpScene, EveryIconHasAPictureForEveryNumberItCanGive) {
  HeadlessWorld w;
  w.loadScene("DressUp");
  w.step();
  // The highest number is used as an index into the part's pictures, so it must stay below their
  // count; being equal to it is already one too far.
  auto fits = [](const engine::Ref<ChangeSprite>& part, int highest) {
    return highest < static_cast<int>(part->sprites.size());
  };
  int icons = 0;
  // Page 1 gives the largest number, state + 7, and page 0 gives six less, so one check covers
  // both pages. The icon itself needs exactly two pictures, one per page.
  auto paged = [&](const game::PagedChanger& c) {
    EXPECT_TRUE(fits(c.part, c.state + 7)) << c.object().path();
    EXPECT_EQ(c.icon->sprites.size(), 2u) << c.object().path();
    ++icons;
  };
  for (auto* c : w->findAllByType<game::ChangeHair>()) paged(*c);
  for (auto* c : w->findAllByType<game::ChangeSkirt>()) paged(*c);
  for (auto* c : w->findAllByType<game::ChangeClothes>()) {
    EXPECT_TRUE(fits(c->clothes, c->state + 1)) << c->object().path();
    ++icons;
  }
  for (auto* c : w->findAllByType<game::ChangeBoot>()) {
    EXPECT_TRUE(fits(c->boot, c->state + 1)) << c->object().path();
    ++icons;
  }
  for (auto* c : w->findAllByType<game::MakeUp>()) {
    EXPECT_TRUE(fits(c->clothes, c->state + 1)) << c->object().path();
    ++icons;
  }
  // The loops above check nothing when a type is not found, so the total makes sure that the icons
  // were really visited.
  EXPECT_EQ(icons, 30);
}

// Each moment is reached twice over: one world is used to collect the targets, then a fresh world
// is loaded for each of them, so that no tap can affect the next.
TEST(DressUpScene, ClosedShelvesAnswerNoTap) {
  const char* shelves[] = {"ShelfHair", "ShelfSkirt", "ShelfClothes", "ShelfBoots", "ShelfFace"};
  const char* parts[] = {"Character/Hair", "Character/Skirt", "Character/Clothes", "Character/Boots", "Character/Face"};
  struct Moment {
    const char* name;
    void (*reach)(HeadlessWorld&);
  };
  const Moment moments[] = {
      {"the third frame, the first bar still sliding in", [](HeadlessWorld& w) { w.step(3); }},
      {"halfway through a change of bars",
       [](HeadlessWorld& w) {
         w.step(100);
         // The button rides on a bar that slides, so its place is read only after the 100 frames,
         // just before the tap.
         engine::Vec3 p = w.obj("BarDressUp/BarDown").position();
         w.tap({p.x, p.y});
         w.step(35);
       }},
  };
  for (const Moment& m : moments) {
    // Every icon and page button of a closed shelf that lies within the view.
    std::vector<std::string> targets;
    {
      HeadlessWorld w;
      w.loadScene("DressUp");
      m.reach(w);
      for (const char* shelf : shelves) {
        ASSERT_FLOAT_EQ(w.obj(shelf).position().x, -7) << shelf << " is closed";
        for (engine::Object* icon : w.obj(shelf).children()) {
          auto* area = icon->find<engine::Collider>();
          // With a half height of 5 and an aspect of 1.6666666 the view ends at x = -8.33. A
          // collider counts as soon as its right edge passes that; children without a collider
          // cannot be tapped and are left out.
          if (area && area->worldCentre().x + area->worldRadius() > -8.33f) targets.push_back(icon->path());
        }
      }
    }
    for (const std::string& target : targets) {
      SCOPED_TRACE(std::string(m.name) + ": " + target);
      HeadlessWorld w;
      w.loadScene("DressUp");
      m.reach(w);
      std::vector<int> before;
      for (const char* part : parts) before.push_back(w.get<ChangeSprite>(part).state);
      // Its right edge, where it would peek out first.
      auto& area = w.get<engine::Collider>(target);
      // At 0.8 of the radius the tap is still inside the collider, with a margin against rounding
      // at the very edge.
      w.tap({area.worldCentre().x + 0.8f * area.worldRadius(), area.worldCentre().y});
      // A part changes when the copy lands, not at the press, so the test waits two seconds before
      // comparing; an immediate check could miss a copy in flight.
      w.step(120);
      std::vector<int> after;
      for (const char* part : parts) after.push_back(w.get<ChangeSprite>(part).state);
      EXPECT_EQ(after, before);
      // The targets include page buttons, and turning a page leaves the parts' numbers alone, so
      // these flags are what would give away a tap that got through.
      EXPECT_FALSE(w.get<game::ButtonDown>("ShelfHair/PageDown").chosen);
      EXPECT_FALSE(w.get<game::ButtonDown>("ShelfSkirt/PageDown").chosen);
    }
  }
}
