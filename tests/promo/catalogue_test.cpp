// The promotion catalogue: sizing, the push wrap-around, reads that stay inside each zone, and
// the zone B pair picks.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "promo/app_in_app_getter.h"
#include "promo_fixture.h"

namespace {

using game::AppInAppGetter;
using game::PromotionZone;

/// A fresh run's catalogue, and its values as dumps show them.
class Catalogue : public testing::Test {
 protected:
  // Must come before the reference below, which is taken from it during construction.
  engine::ClassValues values;
  AppInAppGetter& catalogue = values.of<AppInAppGetter>();
  engine::json classValue(const std::string& name) { return promotest::classValue(values, name); }
  // Sizes the zone to exactly the ids given, so on a fresh count id i lands in slot i and no push
  // wraps.
  void fillZoneB(std::initializer_list<const char*> ids) {
    catalogue.zoneB.SetLength(static_cast<int>(ids.size()));
    for (const char* id : ids) catalogue.zoneB.Push(id, {});
  }
};

// Turns a null slot into a fixed text, so an empty slot can be compared and printed like a link
// without being dereferenced.
std::string linkOf(const game::GameSlot& s) { return s ? s->link : "<empty>"; }

TEST_F(Catalogue, ReadsBeforeSizingGiveNoEntry) {
  EXPECT_EQ(catalogue.GetGame_ZoneAC(), nullptr);
  EXPECT_EQ(catalogue.GetGame_ZoneACEnd(), nullptr);
  int draws = 0;
  EXPECT_EQ(catalogue.GetGame_ZoneB([&](int, int) { return ++draws, 0; }), nullptr);
  EXPECT_EQ(draws, 0);
  // Still 0: a read that finds no slots does not count as the first pick of a pair.
  EXPECT_EQ(classValue("AppInAppGetter.checkForReapeat"), 0);
}

TEST_F(Catalogue, SlotZeroIsReadEvenWhileEmpty) {
  catalogue.zoneAC.SetLength(2);
  EXPECT_EQ(catalogue.GetGame_ZoneAC(), nullptr);
  catalogue.zoneAC.Push("a,b,c,d", {});
  ASSERT_NE(catalogue.GetGame_ZoneAC(), nullptr);
  EXPECT_EQ(catalogue.GetGame_ZoneAC()->link, "a,b,c,d");
  EXPECT_EQ(catalogue.zoneAC.games[1], nullptr);
}

TEST_F(Catalogue, EveryGetterStaysInsideItsZone) {
  // Each getter, on a zone sized `length` and filled, reads slot `pick` (zone B's draw; the
  // other two always read slot 0): an entry only where the zone has that slot.
  struct Getter {
    const char* zone;
    PromotionZone AppInAppGetter::*member;
    game::GameSlot (*read)(AppInAppGetter&, int pick);
  } getters[] = {
      {"AC", &AppInAppGetter::zoneAC, [](AppInAppGetter& c, int) { return c.GetGame_ZoneAC(); }},
      {"AC-end", &AppInAppGetter::zoneACEnd, [](AppInAppGetter& c, int) { return c.GetGame_ZoneACEnd(); }},
      {"B", &AppInAppGetter::zoneB,
       [](AppInAppGetter& c, int pick) { return c.GetGame_ZoneB([pick](int, int) { return pick; }); }},
  };
  for (const Getter& g : getters)
    for (int length : {-1, 0, 1, 2})
      for (int pick : {0, 1, 3}) {
        // The other two getters ignore pick, so with length 2 and pick 1 they would return g0
        // while the expected text says g1.
        if (g.member != &AppInAppGetter::zoneB && pick != 0) continue;
        AppInAppGetter fresh;
        PromotionZone& zone = fresh.*g.member;
        zone.SetLength(length);
        for (int i = 0; i < length; ++i) zone.Push("g" + std::to_string(i), {});
        // With length 2, pick 1 expects g1 and pick 3 expects the empty text; with length -1 even
        // pick 0 is out of range.
        const std::string expected = pick < length ? "g" + std::to_string(pick) : "<empty>";
        EXPECT_EQ(linkOf(g.read(fresh, pick)), expected) << g.zone << " of length " << length << ", slot " << pick;
      }
}

// The count is the slot the next push fills. With two slots, A and B bring it to 2. C finds it
// past the end, goes to slot 0 and leaves the count at 0 rather than 1, so D replaces C in slot 0
// and only E reaches slot 1.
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
    PromotionZone AppInAppGetter::*member;
  } zones[] = {{"ZoneAC", &AppInAppGetter::zoneAC}, {"ZoneACEnd", &AppInAppGetter::zoneACEnd}, {"ZoneB", &AppInAppGetter::zoneB}};
  for (const auto& z : zones) {
    PromotionZone& zone = catalogue.*z.member;
    zone.SetLength(2);
    for (const auto& s : steps) {
      zone.Push(s.push, {});
      EXPECT_EQ(linkOf(zone.games[0]), s.slot0) << z.name << " after " << s.push;
      EXPECT_EQ(linkOf(zone.games[1]), s.slot1) << z.name << " after " << s.push;
      EXPECT_EQ(classValue(std::string("AppInAppGetter.CountGameIDPush_") + z.name), s.count) << z.name << " after " << s.push;
    }
  }
}

// SetLength empties the slots but leaves the push count alone: a makes the count 1, the second
// SetLength clears slot 0, and b then goes to slot 1.
TEST_F(Catalogue, ResizingKeepsTheCount) {
  catalogue.zoneB.SetLength(4);
  catalogue.zoneB.Push("a", {});
  catalogue.zoneB.SetLength(4);
  EXPECT_EQ(catalogue.zoneB.games[0], nullptr);
  catalogue.zoneB.Push("b", {});
  EXPECT_EQ(linkOf(catalogue.zoneB.games[1]), "b");
}

TEST_F(Catalogue, PushIntoAZoneWithoutSlotsIsDroppedWithADiagnostic) {
  testsupport::NetWorld w;  // captures the log
  catalogue.zoneACEnd.SetLength(0);
  catalogue.zoneACEnd.Push("x", {});
  EXPECT_EQ(catalogue.GetGame_ZoneACEnd(), nullptr);
  EXPECT_TRUE(w.loggedPart("promotion zone AC-end has no slots"));
}

/// Draws scripted values and records the ranges asked for.
struct Script {
  std::deque<int> values;
  std::vector<std::pair<int, int>> asked;
  // The returned function keeps a pointer to this Script, so the Script must stay in place while
  // draws are made.
  std::function<int(int, int)> fn() {
    return [this](int lo, int hi) {
      asked.emplace_back(lo, hi);
      EXPECT_FALSE(values.empty()) << "more draws than scripted";
      if (values.empty()) return lo;
      int v = values.front();
      values.pop_front();
      return v;
    };
  }
};

// The first pick draws once from {0, 4}. The second does the same, and while it equals the first
// it draws again from {0, 3}. In the first case the draws run 1, then 1 and 1 rejected, then 2,
// which gives g1 and g2 over four draws.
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
    // Push counts survive SetLength, so a shared run would start the next case at count 4: g0 and
    // g1 would both land in slot 0, g2 and g3 in slots 1 and 2, and slot 3 would stay empty.
    engine::ClassValues run;  // each case a fresh run
    AppInAppGetter& fresh = run.of<AppInAppGetter>();
    fresh.zoneB.SetLength(4);
    for (const char* id : {"g0", "g1", "g2", "g3"}) fresh.zoneB.Push(id, {});
    Script s{c.draws, {}};
    EXPECT_EQ(linkOf(fresh.GetGame_ZoneB(s.fn())), "g" + std::to_string(c.first));
    // 1 means a first pick waits for its partner; the second pick sets it back to 0 and leaves
    // prevZoneUsed at the first pick's slot.
    EXPECT_EQ(promotest::classValue(run, "AppInAppGetter.checkForReapeat"), 1);
    EXPECT_EQ(linkOf(fresh.GetGame_ZoneB(s.fn())), "g" + std::to_string(c.second));
    EXPECT_EQ(promotest::classValue(run, "AppInAppGetter.checkForReapeat"), 0);
    EXPECT_EQ(promotest::classValue(run, "AppInAppGetter.prevZoneUsed"), c.first);
    EXPECT_EQ(s.asked, c.ranges);
    EXPECT_TRUE(s.values.empty());
  }
}

TEST_F(Catalogue, ThirdPickStartsANewPair) {
  fillZoneB({"g0", "g1", "g2", "g3"});
  // Picks 2 and 0 make the first pair; the last 0 is accepted without a redraw, and prevZoneUsed
  // moves from 2 to 0. A redraw would run out of script and fail.
  Script s{{2, 0, 0}, {}};
  catalogue.GetGame_ZoneB(s.fn());
  catalogue.GetGame_ZoneB(s.fn());
  // The third pick may equal the second: it is the first of the next pair.
  EXPECT_EQ(linkOf(catalogue.GetGame_ZoneB(s.fn())), "g0");
  EXPECT_EQ(classValue("AppInAppGetter.prevZoneUsed"), 0);
}

TEST_F(Catalogue, ZoneBPickBeyondItsSlotsGivesNoEntry) {
  fillZoneB({"g0", "g1", "g2"});
  Script s{{3, 2}, {}};
  EXPECT_EQ(catalogue.GetGame_ZoneB(s.fn()), nullptr);
  EXPECT_EQ(linkOf(catalogue.GetGame_ZoneB(s.fn())), "g2");
}

TEST_F(Catalogue, ZoneBPairsFromTheWorldRandomSourceDiffer) {
  fillZoneB({"g0", "g1", "g2", "g3"});
  engine::Random random(12345);
  std::set<std::string> seen;
  for (int pair = 0; pair < 200; ++pair) {
    std::string a = linkOf(catalogue.GetGame_ZoneB(random));
    std::string b = linkOf(catalogue.GetGame_ZoneB(random));
    EXPECT_NE(a, b);
    seen.insert(a);
    seen.insert(b);
  }
  // Comparing whole sets checks two things: all four slots get picked, and no draw falls outside
  // the zone, which would add the empty text.
  EXPECT_EQ(seen, (std::set<std::string>{"g0", "g1", "g2", "g3"}));
}

}  // namespace
