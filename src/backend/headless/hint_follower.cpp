#include "backend/headless/hint_follower.h"

#include <cmath>
#include <cstdio>

#include "engine/world.h"

namespace engine::headless {

namespace {

/// Seconds of a hand that stays put before the bot takes the hint for a tap: longer than the
/// hand rests on the object before it carries it anywhere.
constexpr float kTapAfterSeconds = 1.5f;
/// The longest round of the hand the bot watches before it acts on what it has seen.
constexpr float kLongestRoundSeconds = 4.0f;
/// A hand that moves less than this share of the screen's height only presses.
constexpr float kStillShare = 0.05f;

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string pixels(Vec2 p) {
  char text[48];
  std::snprintf(text, sizeof text, "(%.0f, %.0f)", p.x, p.y);
  return text;
}

}  // namespace

HintFollower::Reading HintFollower::read(Vec2 glow, const std::vector<Vec2>& hand, float still) {
  Reading r;
  r.from = glow;
  if (hand.empty()) return r;
  const Vec2 start = hand.front();
  Vec2 far = start;
  for (const Vec2& p : hand)
    if (distance(p, start) > distance(far, start)) far = p;
  if (distance(far, start) <= still) return r;
  // The hand rests on the object, then on its place: the way between the two rests is the
  // way the object goes, wherever on the hand's picture its fingertip is.
  r.drag = true;
  r.to = {glow.x + far.x - start.x, glow.y + far.y - start.y};
  return r;
}

void HintFollower::restart() {
  phase_ = Phase::Waiting;
  waited_ = watched_ = 0;
  handSeen_.clear();
  pending_.clear();
  nextEvent_ = 0;
  same_ = 0;
  last_ = {};
}

HintFollower::Seen HintFollower::look(World& world) {
  Seen s;
  if (!world.mainCamera()) return s;
  world.drawList(list_);
  for (const DrawItem& it : list_.items) {
    if (it.kind != DrawItem::Kind::Sprite) continue;
    const std::string& picture = it.sprite.image.path;
    const bool glow = !s.glow && picture == looks_.glow, hand = !s.hand && picture == looks_.hand;
    if (!glow && !hand) continue;
    const Vec2 at = world.worldToScreen({it.sprite.centre.x, it.sprite.centre.y, 0});
    if (glow) {
      s.glow = true;
      s.glowAt = at;
    } else {
      s.hand = true;
      s.handAt = at;
    }
  }
  return s;
}

void HintFollower::stop(const std::string& what) {
  if (!problem_.empty()) return;
  problem_ = "the hint bot stopped";
  if (whereNow) problem_ += " in " + whereNow();
  problem_ += ": " + what;
}

void HintFollower::beforeFrame(World& world) {
  if (!problem_.empty()) return;
  const float frame = std::max(1e-3f, world.frameSeconds());
  if (phase_ == Phase::Acting) {
    world.queueInput(pending_[nextEvent_++]);
    if (nextEvent_ == pending_.size()) {
      pending_.clear();
      nextEvent_ = 0;
      phase_ = Phase::Waiting;
      waited_ = 0;
    }
    return;
  }
  const Seen seen = look(world);
  const float still = kStillShare * static_cast<float>(world.screenHeight());
  if (phase_ == Phase::Waiting) {
    if (!seen.glow) {
      if (++waited_ * frame > patienceSeconds)
        stop("no hint showed for " + std::to_string(static_cast<int>(patienceSeconds)) + " s");
      return;
    }
    phase_ = Phase::Watching;
    watched_ = 0;
    glowAt_ = seen.glowAt;
    handSeen_.clear();
  }
  // Watching. A glow that goes or moves elsewhere is another hint, watched afresh.
  if (!seen.glow || distance(seen.glowAt, glowAt_) > still) {
    phase_ = Phase::Waiting;
    waited_ = 0;
    return;
  }
  ++watched_;
  if (seen.hand) handSeen_.push_back(seen.handAt);
  const float seconds = watched_ * frame;
  if (seconds < kTapAfterSeconds) return;
  if (handSeen_.empty()) {
    stop("the glow at " + pixels(glowAt_) + " showed no hand, so nothing says whether to tap it or where to carry it");
    return;
  }
  const Reading r = read(glowAt_, handSeen_, still);
  if (r.drag) {
    // Act once the hand has come back to the object for its next round, or after one round.
    const bool back = handSeen_.size() > 1 && distance(handSeen_.back(), handSeen_.front()) <= still &&
                      distance(handSeen_[handSeen_.size() - 2], handSeen_.front()) > still;
    if (!back && seconds < kLongestRoundSeconds) return;
  }
  act(world, r);
}

void HintFollower::act(World& world, const Reading& r) {
  const float still = kStillShare * static_cast<float>(world.screenHeight());
  const bool same = r.drag == last_.drag && distance(r.from, last_.from) <= still &&
                    (!r.drag || distance(r.to, last_.to) <= still);
  same_ = same && same_ > 0 ? same_ + 1 : 1;
  last_ = r;
  const std::string what = r.drag ? "a drag from " + pixels(r.from) + " to " + pixels(r.to) : "a tap at " + pixels(r.from);
  if (same_ > maxSameActions) {
    stop("the hint showed " + what + " again after it had been done " + std::to_string(maxSameActions) +
         " times: doing what it shows changes nothing");
    return;
  }
  ++actions_;
  if (onAction) onAction(what);
  pending_.clear();
  nextEvent_ = 0;
  pending_.push_back({InputEvent::Kind::PointerDown, r.from.x, r.from.y});
  if (r.drag) {
    for (int i = 1; i <= dragFrames; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(dragFrames);
      pending_.push_back({InputEvent::Kind::PointerMove, r.from.x + (r.to.x - r.from.x) * k,
                          r.from.y + (r.to.y - r.from.y) * k});
    }
  }
  const Vec2 end = r.drag ? r.to : r.from;
  pending_.push_back({InputEvent::Kind::PointerUp, end.x, end.y});
  phase_ = Phase::Acting;
  // The press goes in now, with this frame.
  world.queueInput(pending_[nextEvent_++]);
}

}  // namespace engine::headless
