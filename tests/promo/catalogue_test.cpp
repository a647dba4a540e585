// The promotion catalogue: sizing, the push wrap-around, reads of unsized zones, and the
// zone B pair picks.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "game/behaviours.h"
#include "promo/app_in_app_getter.h"
#include "promo_fixture.h"

namespace {

using game::AppInAppGetter;
using promotest::classValue;

// Zone slots, push counts and pair state are class values that outlive a single test, so they are
// reset before each test, and again afterwards to leave nothing behind for other tests.
class Catalogue : public testing::Test {
 protected:
  void SetUp() override { game::behaviours().resetClassValues(); }
  void TearDown() override { game::behaviours().resetClassValues(); }
};

// Gives an empty slot a printable name, so tables can compare it without dereferencing null.
std::string linkOf(const game::GameSlot& s) { return s ? s->link : "<empty>"; }

TEST_F(Catalogue, ReadsBeforeSizingGiveNoEntry) {
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneAC(), nullptr);
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneACEnd(), nullptr);
  int draws = 0;
  // The comma expression counts the call and then returns 0. An unsized zone must answer without
  // drawing, and must not start a pair either: the flag checked below stays 0.
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneB([&](int, int) { return ++draws, 0; }), nullptr);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(classValue("AppInAppGetter.checkForReapeat"), 0);
}

// The pushed text is kept whole as one link: the commas do not spread it over further slots, so
// slot 1 stays empty.
TEST_F(Catalogue, SlotZeroIsReadEvenWhileEmpty) {
  AppInAppGetter::SetLengthGameZoneAC(2);
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneAC(), nullptr);
  AppInAppGetter::PushGame_ZoneAC("a,b,c,d", {});
  ASSERT_NE(AppInAppGetter::GetGame_ZoneAC(), nullptr);
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneAC()->link, "a,b,c,d");
  EXPECT_EQ(AppInAppGetter::games_zoneAC[1], nullptr);
}

// With two slots, A and B bring the count to 2. C finds the zone full, goes to slot 0 and leaves
// the count at 0 instead of 1, so D overwrites C in slot 0 and only E reaches slot 1.
TEST_F(Catalogue, PushWrapsToSlotZeroWithoutAdvancing) {
  struct Step {
    const char* push;
    const char* slot0;
    const char* slot1;
    int count;
  } steps[] = {
      {"A", "A", "<empty>", 1},
      {"B", "A", "B", 2},
      {"C", "C", "B", 0},  // full: back to 0, replaces slot 0
      {"D", "D", "B", 1},
      {"E", "D", "E", 2},
  };
  // The three zones have separate counts; run the same table on each.
  struct Zone {
    const char* name;
    void (*size)(int);
    void (*push)(const std::string&, const engine::Sprite&);
    std::vector<game::GameSlot>* games;
  } zones[] = {
      {"ZoneAC", AppInAppGetter::SetLengthGameZoneAC, AppInAppGetter::PushGame_ZoneAC, &AppInAppGetter::games_zoneAC},
      {"ZoneACEnd", AppInAppGetter::SetLengthGameZoneACEnd, AppInAppGetter::PushGame_ZoneACEnd,
       &AppInAppGetter::games_zoneACEnd},
      {"ZoneB", AppInAppGetter::SetLengthGameZoneB, AppInAppGetter::PushGame_ZoneB, &AppInAppGetter::games_zoneB},
  };
  for (const auto& z : zones) {
    z.size(2);
    for (const auto& s : steps) {
      z.push(s.push, {});
      EXPECT_EQ(linkOf((*z.games)[0]), s.slot0) << z.name << " after " << s.push;
      EXPECT_EQ(linkOf((*z.games)[1]), s.slot1) << z.name << " after " << s.push;
      // The zone name doubles as the suffix of the class value's name, so the names in the table
      // must match it exactly.
      EXPECT_EQ(classValue(std::string("AppInAppGetter.CountGameIDPush_") + z.name), s.count) << z.name << " after " << s.push;
    }
  }
}

// Sizing again empties the slots but leaves the count at 1, so "b" lands in slot 1 and slot 0
// stays empty.
TEST_F(Catalogue, ResizingKeepsTheCount) {
  AppInAppGetter::SetLengthGameZoneB(4);
  AppInAppGetter::PushGame_ZoneB("a", {});
  AppInAppGetter::SetLengthGameZoneB(4);
  EXPECT_EQ(AppInAppGetter::games_zoneB[0], nullptr);
  AppInAppGetter::PushGame_ZoneB("b", {});
  EXPECT_EQ(linkOf(AppInAppGetter::games_zoneB[1]), "b");
}

TEST_F(Catalogue, PushIntoAZoneWithoutSlotsIsDroppedWithADiagnostic) {
  testsupport::NetWorld w;  // captures the log
  AppInAppGetter::SetLengthGameZoneACEnd(0);
  AppInAppGetter::PushGame_ZoneACEnd("x", {});
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneACEnd(), nullptr);
  EXPECT_TRUE(w.loggedPart("promotion zone AC-end has no slots"));
}

/// Draws scripted values and records the ranges asked for.
struct Script {
  std::deque<int> values;
  std::vector<std::pair<int, int>> asked;
  // The returned function holds a pointer to this Script, so the Script must outlive it. Calling
  // fn() again continues with the same remaining values.
  std::function<int(int, int)> fn() {
    return [this](int lo, int hi) {
      asked.emplace_back(lo, hi);
      EXPECT_FALSE(values.empty()) << "more draws than scripted";
      // EXPECT_FALSE does not stop the test, so this return keeps front() from being called on an
      // empty deque.
      if (values.empty()) return lo;
      int v = values.front();
      values.pop_front();
      return v;
    };
  }
};

// A pair's first pick and the second pick's first draw both ask for (0, 4). If that draw repeats
// the first pick, further draws ask for (0, 3) until one differs. In the first row the second pick
// draws 1, then 1 again, then 2, which gives g2.
TEST_F(Catalogue, ZoneBPairsNeverRepeatTheFirstPick) {
  struct Case {
    std::deque<int> draws;  // first pick's draw, then the second pick's draws
    int first, second;
    std::vector<std::pair<int, int>> ranges;
  } cases[] = {
      {{1, 1, 1, 2}, 1, 2, {{0, 4}, {0, 4}, {0, 3}, {0, 3}}},
      {{1, 1, 0}, 1, 0, {{0, 4}, {0, 4}, {0, 3}}},
      {{1, 0}, 1, 0, {{0, 4}, {0, 4}}},
      {{1, 3}, 1, 3, {{0, 4}, {0, 4}}},
      {{3, 3, 2}, 3, 2, {{0, 4}, {0, 4}, {0, 3}}},
      {{0, 2}, 0, 2, {{0, 4}, {0, 4}}},
  };
  for (auto& c : cases) {
    // Without this reset the count would still be 4 from the previous row: g0 would wrap to slot
    // 0, g1 would overwrite it, and the slot numbers would no longer match the links.
    game::behaviours().resetClassValues();
    AppInAppGetter::SetLengthGameZoneB(4);
    for (const char* id : {"g0", "g1", "g2", "g3"}) AppInAppGetter::PushGame_ZoneB(id, {});
    Script s{c.draws, {}};
    EXPECT_EQ(linkOf(AppInAppGetter::GetGame_ZoneB(s.fn())), "g" + std::to_string(c.first));
    EXPECT_EQ(classValue("AppInAppGetter.checkForReapeat"), 1);
    EXPECT_EQ(linkOf(AppInAppGetter::GetGame_ZoneB(s.fn())), "g" + std::to_string(c.second));
    EXPECT_EQ(classValue("AppInAppGetter.checkForReapeat"), 0);
    // The second pick leaves the remembered index alone; it still names the first pick of the
    // pair.
    EXPECT_EQ(classValue("AppInAppGetter.prevZoneUsed"), c.first);
    EXPECT_EQ(s.asked, c.ranges);
    EXPECT_TRUE(s.values.empty());
  }
}

// Draws 2 and 0 complete one pair. The third draw, 0, is accepted although the second pick was
// also 0, and it replaces the remembered 2.
TEST_F(Catalogue, ThirdPickStartsANewPair) {
  AppInAppGetter::SetLengthGameZoneB(4);
  for (const char* id : {"g0", "g1", "g2", "g3"}) AppInAppGetter::PushGame_ZoneB(id, {});
  Script s{{2, 0, 0}, {}};
  AppInAppGetter::GetGame_ZoneB(s.fn());
  AppInAppGetter::GetGame_ZoneB(s.fn());
  // The third pick may equal the second: it is the first of the next pair.
  EXPECT_EQ(linkOf(AppInAppGetter::GetGame_ZoneB(s.fn())), "g0");
  EXPECT_EQ(classValue("AppInAppGetter.prevZoneUsed"), 0);
}

// The script hands out 3 although the last of the three slots is 2. That pick must come back empty
// instead of reading past the slots, and the next one works normally.
TEST_F(Catalogue, ZoneBPickBeyondItsSlotsGivesNoEntry) {
  AppInAppGetter::SetLengthGameZoneB(3);
  for (const char* id : {"g0", "g1", "g2"}) AppInAppGetter::PushGame_ZoneB(id, {});
  Script s{{3, 2}, {}};
  EXPECT_EQ(AppInAppGetter::GetGame_ZoneB(s.fn()), nullptr);
  EXPECT_EQ(linkOf(AppInAppGetter::GetGame_ZoneB(s.fn())), "g2");
}

TEST_F(Catalogue, ZoneBPairsFromTheWorldRandomSourceDiffer) {
  AppInAppGetter::SetLengthGameZoneB(4);
  for (const char* id : {"g0", "g1", "g2", "g3"}) AppInAppGetter::PushGame_ZoneB(id, {});
  // A fixed seed keeps the 200 pairs the same on every run.
  engine::Random random(12345);
  std::set<std::string> seen;
  for (int pair = 0; pair < 200; ++pair) {
    std::string a = linkOf(AppInAppGetter::GetGame_ZoneB(random));
    std::string b = linkOf(AppInAppGetter::GetGame_ZoneB(random));
    EXPECT_NE(a, b);
    seen.insert(a);
    seen.insert(b);
  }
  // Equality checks two things: every slot gets picked at some point, and no pick came back as
  // "<empty>".
  EXPECT_EQ(seen, (std::set<std::string>{"g0", "g1", "g2", "g3"}));
}

}  // namespace
