/*
 * Holds the promotion zones as static arrays, with one pair of helpers, `size` and `push`, working
 * on whichever zone's array, length and fill count they are handed. A zone must be sized before
 * entries are pushed. Readers of AC and AC-end get the first slot, while zone B draws one at
 * random and remembers the draw for the next call. There is no locking, so calls must stay on one
 * thread.
 */
#include "promo/app_in_app_getter.h"

#include "engine/log.h"
#include "engine/registry.h"

namespace game {

std::vector<GameSlot> AppInAppGetter::games_zoneAC;
std::vector<GameSlot> AppInAppGetter::games_zoneB;
std::vector<GameSlot> AppInAppGetter::games_zoneACEnd;
int AppInAppGetter::LengthZoneAC = 0;
int AppInAppGetter::LengthZoneB = 0;
int AppInAppGetter::LengthZoneACEnd = 0;
int AppInAppGetter::CountGameIDPush_ZoneAC = 0;
int AppInAppGetter::CountGameIDPush_ZoneACEnd = 0;
int AppInAppGetter::CountGameIDPush_ZoneB = 0;
int AppInAppGetter::indexGame_ZoneB = 0;
int AppInAppGetter::checkForReapeat = 0;
int AppInAppGetter::prevZoneUsed = 0;

namespace {

// Empties every slot but leaves the fill count alone. After three pushes, a new length of 5 puts
// the next entry in slot 3, while a new length of 3 sends it to slot 0. A negative length gives no
// slots.
void size(std::vector<GameSlot>& games, int& length, int newLength) {
  length = newLength;
  games.assign(newLength > 0 ? static_cast<std::size_t>(newLength) : 0, nullptr);
}

// With length 2, the first two pushes fill slots 0 and 1. The third finds the zone full, sets the
// count to 0 and replaces slot 0; the fourth writes slot 0 again and moves the count to 1.
void push(const char* zone, std::vector<GameSlot>& games, int length, int& count, const std::string& id,
          const engine::Sprite& picture) {
  if (games.empty()) {
    // Every downloader sizes its zone before it pushes; an unsized zone has no slot 0.
    engine::logEngine(std::string("promotion zone ") + zone + " has no slots; entry \"" + id + "\" dropped");
    return;
  }
  // A new object each time, so a reader still holding the replaced slot keeps its old entry
  // unchanged.
  auto entry = std::make_shared<GameInit>(id, picture);
  // Checks the array's size too, since the length is a separate public value that could differ
  // from it.
  if (count < length && count < static_cast<int>(games.size())) {
    games[static_cast<std::size_t>(count)] = std::move(entry);
    ++count;
  } else {
    count = 0;
    games[0] = std::move(entry);
  }
}

engine::json slotsJson(const std::vector<GameSlot>& games) {
  engine::json a = engine::json::array();
  for (const auto& g : games) {
    // An empty slot is written as null, so positions in the dump match slot numbers.
    if (!g)
      a.push_back(nullptr);
    else
      a.push_back({{"link", g->link}, {"imgShow", g->imgShow.empty() ? engine::json(nullptr) : engine::json(g->imgShow.describe())}});
  }
  return a;
}

}  // namespace

void AppInAppGetter::SetLengthGameZoneAC(int length) { size(games_zoneAC, LengthZoneAC, length); }
void AppInAppGetter::SetLengthGameZoneACEnd(int length) { size(games_zoneACEnd, LengthZoneACEnd, length); }
void AppInAppGetter::SetLengthGameZoneB(int length) { size(games_zoneB, LengthZoneB, length); }

void AppInAppGetter::PushGame_ZoneAC(const std::string& IdApp, const engine::Sprite& imgAds) {
  push("AC", games_zoneAC, LengthZoneAC, CountGameIDPush_ZoneAC, IdApp, imgAds);
}
void AppInAppGetter::PushGame_ZoneACEnd(const std::string& IdApp, const engine::Sprite& imgAds) {
  push("AC-end", games_zoneACEnd, LengthZoneACEnd, CountGameIDPush_ZoneACEnd, IdApp, imgAds);
}
void AppInAppGetter::PushGame_ZoneB(const std::string& IdApp, const engine::Sprite& imgAds) {
  push("B", games_zoneB, LengthZoneB, CountGameIDPush_ZoneB, IdApp, imgAds);
}

GameSlot AppInAppGetter::GetGame_ZoneAC() {
  if (LengthZoneAC == 0 || games_zoneAC.empty()) return nullptr;
  // Null until the first push after sizing, so callers must test the result.
  return games_zoneAC[0];
}

GameSlot AppInAppGetter::GetGame_ZoneACEnd() {
  if (games_zoneACEnd.empty()) return nullptr;
  return games_zoneACEnd[0];
}

GameSlot AppInAppGetter::GetGame_ZoneB(engine::Random& random) {
  return GetGame_ZoneB([&random](int lo, int hi) { return random.range(lo, hi); });
}

// `checkForReapeat` is 1 after the first pick of a pair and returns to 0 on the second. If the
// first pick was 2 and the second draws 2 as well, it is redrawn until it gives 0 or 1. `draw`
// must be able to vary: one that keeps returning the same number would never leave that loop.
GameSlot AppInAppGetter::GetGame_ZoneB(const std::function<int(int, int)>& draw) {
  // Returns before drawing, so an unsized zone does not use up half of a pair.
  if (LengthZoneB == 0) return nullptr;
  indexGame_ZoneB = draw(0, 4);
  ++checkForReapeat;
  if (checkForReapeat == 2) {
    checkForReapeat = 0;
    while (indexGame_ZoneB == prevZoneUsed) indexGame_ZoneB = draw(0, 3);
  } else {
    prevZoneUsed = indexGame_ZoneB;
  }
  // The draw covers 0 to 3 whatever the zone's length, so a zone of two slots gives null for 2 and
  // 3.
  if (indexGame_ZoneB < 0 || indexGame_ZoneB >= LengthZoneB || indexGame_ZoneB >= static_cast<int>(games_zoneB.size()))
    return nullptr;
  return games_zoneB[static_cast<std::size_t>(indexGame_ZoneB)];
}

// Also clears the fill counts, which sizing does not, so the first push after the next sizing
// lands in slot 0.
void AppInAppGetter::reset() {
  games_zoneAC.clear();
  games_zoneB.clear();
  games_zoneACEnd.clear();
  LengthZoneAC = LengthZoneB = LengthZoneACEnd = 0;
  CountGameIDPush_ZoneAC = CountGameIDPush_ZoneACEnd = CountGameIDPush_ZoneB = 0;
  indexGame_ZoneB = checkForReapeat = prevZoneUsed = 0;
}

void AppInAppGetter::registerValues(engine::Registry& r) {
  // Each getter reads the static value when it is called, so a dump shows the current state.
  // Capturing `r` by reference is enough, as `add` is used only within this function.
  auto add = [&r](const char* name, std::function<engine::json()> get, bool withReset) {
    r.addClassValue({std::string("AppInAppGetter.") + name, std::move(get), withReset ? std::function<void()>(reset)
                                                                                        : std::function<void()>()});
  };
  // One reset restores the whole catalogue; the other values only show themselves.
  add("games_zoneAC", [] { return slotsJson(games_zoneAC); }, true);
  add("games_zoneB", [] { return slotsJson(games_zoneB); }, false);
  add("games_zoneACEnd", [] { return slotsJson(games_zoneACEnd); }, false);
  add("LengthZoneAC", [] { return engine::json(LengthZoneAC); }, false);
  add("LengthZoneB", [] { return engine::json(LengthZoneB); }, false);
  add("LengthZoneACEnd", [] { return engine::json(LengthZoneACEnd); }, false);
  add("CountGameIDPush_ZoneAC", [] { return engine::json(CountGameIDPush_ZoneAC); }, false);
  add("CountGameIDPush_ZoneACEnd", [] { return engine::json(CountGameIDPush_ZoneACEnd); }, false);
  add("CountGameIDPush_ZoneB", [] { return engine::json(CountGameIDPush_ZoneB); }, false);
  add("indexGame_ZoneB", [] { return engine::json(indexGame_ZoneB); }, false);
  add("checkForReapeat", [] { return engine::json(checkForReapeat); }, false);
  add("prevZoneUsed", [] { return engine::json(prevZoneUsed); }, false);
}

}  // namespace game
