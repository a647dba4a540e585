// Timed calls (countdowns in game time, per behaviour) and hand-offs posted from other threads.
#include "engine/world.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-6;  // timed calls due within this of now run now
}  // namespace

// A negative delay counts as 0, and a period of 0 or less means a single call. `name` is kept as a
// bare pointer, so it must outlive the timer, as a literal does.
void World::addTimer(Behaviour& b, double delay, double period, const char* name, std::function<void()> fn) {
  timers_.push_back({b.id(), &b, gameTime_ + std::max(0.0, delay), period, name, std::move(fn), ++timerSeq_});
}

void World::cancelTimers(const Behaviour& b) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.owner == b.id(); }),
                timers_.end());
}

// Collects what is due before calling anything, so a timer added by one of the calls waits for the
// next step. Calls run by due time, then in the order they were added.
void World::stepTimers() {
  std::uint64_t lastSeq = timerSeq_;
  std::vector<std::pair<double, std::uint64_t>>& due = dueScratch_;
  due.clear();
  for (auto& t : timers_)
    if (t.seq <= lastSeq && t.due <= gameTime_ + kTimeEpsilon) due.emplace_back(t.due, t.seq);
  std::sort(due.begin(), due.end());
  for (auto& [when, seq] : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [seq = seq](const Timer& t) { return t.seq == seq; });
    if (it == timers_.end()) continue;  // cancelled by an earlier call
    Behaviour* b = it->behaviour;
    const char* name = it->name;
    // Copied, because the entry may be erased or moved while the function runs.
    std::function<void()> fn = it->fn;
    if (it->period > 0) {
      // Missed rounds are not made up: with period 0.5, due at 1.0 and game time 3.0, the next
      // call is at 3.5, not 1.5.
      it->due += it->period;
      if (it->due <= gameTime_ + kTimeEpsilon) it->due = gameTime_ + it->period;
    } else {
      timers_.erase(it);
    }
    guarded(*b, name, fn);
  }
}

void World::post(std::function<void()> fn) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(fn));
}

// The queue is emptied under the lock but run outside it, so a function may itself call post();
// its hand-off then runs in the next step.
void World::stepHandOffs() {
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard lock(postedMutex_);
    posted.swap(posted_);
  }
  for (auto& fn : posted) {
    try {
      fn();
    } catch (const std::exception& e) {
      logEngine(std::string("hand-off failed: ") + e.what());
    }
  }
}

void Behaviour::after(float seconds, const char* name, std::function<void()> fn) {
  world().addTimer(*this, seconds, -1, name, std::move(fn));
}

// A period of 0 or less becomes a millisecond, since addTimer() would otherwise take it for a
// single call.
void Behaviour::every(float first, float period, const char* name, std::function<void()> fn) {
  world().addTimer(*this, first, period > 0 ? period : 1e-3, name, std::move(fn));
}

void Behaviour::cancelTimedCalls() { world().cancelTimers(*this); }

}  // namespace engine
