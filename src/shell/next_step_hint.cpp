#include "shell/next_step_hint.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kSmallest = 1.2f;  ///< world units: a small button still gets a visible ring
constexpr float kRestSeconds = 0.45f;  ///< the hand rests on the object, then on its place

float easeInOut(float t) { return t * t * (3 - 2 * t); }

/// Where the object is and how large it looks: its contact area (what the child touches),
/// else its drawing's bounds, else a small square at its position.
void extentOf(const engine::Object& o, engine::Vec2& centre, engine::Vec2& size) {
  if (const auto* c = o.find<engine::Collider>()) {
    centre = c->worldCentre();
    if (c->shape == engine::Collider::Shape::Circle) {
      float d = 2 * c->worldRadius();
      size = {d, d};
    } else {
      engine::Vec2 h = c->worldHalfSize();
      size = {2 * h.x, 2 * h.y};
    }
    return;
  }
  engine::Vec3 p = o.position();
  centre = {p.x, p.y};
  if (const auto* s = o.find<engine::SpriteDrawing>(); s && !s->sprite.empty()) {
    size = s->boundsSize();
    // The position marks the pivot, not the middle, so the centre is shifted by the difference:
    // with pivot (0.5, 0) and size 2 by 4, x stays and y rises by 2.
    centre.x += (0.5f - s->sprite.pivot.x) * size.x;
    centre.y += (0.5f - s->sprite.pivot.y) * size.y;
  } else {
    size = {kSmallest, kSmallest};
  }
}
}  // namespace

void NextStepHint::describe(engine::Describe<NextStepHint>& d) {
  d.field("steps", &NextStepHint::steps);
  d.field("glow", &NextStepHint::glow);
  d.field("place", &NextStepHint::place);
  d.field("hand", &NextStepHint::hand);
  d.field("idleSeconds", &NextStepHint::idleSeconds);
  d.field("firstIdleSeconds", &NextStepHint::firstIdleSeconds);
  d.field("quietSeconds", &NextStepHint::quietSeconds);
  d.field("pulsePeriod", &NextStepHint::pulsePeriod);
  d.field("margin", &NextStepHint::margin);
  d.field("dragSeconds", &NextStepHint::dragSeconds);
  d.field("handOffset", &NextStepHint::handOffset);
  d.state("step", &NextStepHint::step);
  d.state("progressed", &NextStepHint::progressed);
  d.state("sinceProgress", &NextStepHint::sinceProgress);
  d.state("sinceTouch", &NextStepHint::sinceTouch);
  d.state("hinted", &NextStepHint::hinted);
  d.state("hintedTo", &NextStepHint::hintedTo);
}

void NextStepHint::onCreated() {
  sinceTouch = quietSeconds;  // nobody has touched yet: the first glow waits for idleSeconds only
  hide();
  glow.require();  // without a glow the steps are still followed; this says so once
}

int NextStepHint::nextStep() const {
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].holds()) return static_cast<int>(i);
  return -1;
}

void NextStepHint::onFrame() {
  const int now = nextStep();
  const HintStep* next = now >= 0 ? &steps[static_cast<std::size_t>(now)] : nullptr;
  engine::Object* target = next ? next->hint.get() : nullptr;
  engine::Object* to = next ? next->to.get() : nullptr;
  // A popup or dialog over the scene hides the hint, unless the hinted object is on the
  // uppermost one itself: then it is what the child has to answer, and its hint runs even
  // while that dialog stops the game.
  engine::Object* top = uppermostOther();
  const bool onTop = target && top && (target == top || target->isDescendantOf(top));
  const bool running = world().timeScale() > 0 || onTop;
  const float dt = world().timeScale() > 0 ? world().deltaTime() : onTop ? world().frameSeconds() : 0;
  if (now != step) {
    progressed = progressed || step != -1;
    step = now;
    sinceProgress = 0;
  } else {
    sinceProgress += dt;
  }
  const bool touching = world().pointerHeld();
  sinceTouch = touching ? 0 : sinceTouch + dt;
  progressed = progressed || touching;

  const float wait = !progressed && firstIdleSeconds >= 0 ? firstIdleSeconds : idleSeconds;
  const bool show = target && glow && target->activeInScene() && (!to || to->activeInScene()) && !touching &&
                    running && sinceProgress >= wait && sinceTouch >= quietSeconds && (!top || onTop);
  if (!show) {
    hide();
    return;
  }
  if (!hinted.is(target) || !hintedTo.is(to)) pulseTime = 0;
  pulseTime += dt;
  showOver(*target, to);
}

void NextStepHint::showOver(engine::Object& target, engine::Object* to) {
  engine::SpriteDrawing& picture = *glow;
  engine::Object& g = picture.object();
  engine::Vec2 centre, size;
  extentOf(target, centre, size);
  const engine::Vec2 native = picture.sprite.worldSize();
  const float wave = std::sin(kTwoPi * pulseTime / std::max(0.1f, pulsePeriod));
  const float pulse = margin * (1 + 0.08f * wave);
  const float w = std::max(size.x, kSmallest) * pulse, h = std::max(size.y, kSmallest) * pulse;
  g.setPositionXY(centre.x, centre.y);
  if (native.x > 0 && native.y > 0) g.setLocalScale({w / native.x, h / native.y, 1});
  picture.tint.a = 0.8f + 0.2f * wave;
  picture.enabled = true;
  g.setActive(true);
  hinted = target.ref("hinted");
  if (to) {
    engine::Vec2 spot, spotSize;
    extentOf(*to, spot, spotSize);
    hintedTo = to->ref("hintedTo");
    markPlace(&spot, wave);
    moveHand(centre, &spot);
  } else {
    hintedTo.reset();
    markPlace(nullptr, wave);
    moveHand(centre, nullptr);
  }
}

void NextStepHint::markPlace(const engine::Vec2* at, float wave) {
  engine::SpriteDrawing* picture = place.get();
  if (!picture) return;
  if (!at) {
    picture->enabled = false;
    return;
  }
  engine::Object& p = picture->object();
  p.setPositionXY(at->x, at->y);
  picture->tint.a = 0.9f + 0.1f * wave;
  picture->enabled = true;
  p.setActive(true);  // after the glow, before the hand: raised between them
}

void NextStepHint::moveHand(engine::Vec2 from, const engine::Vec2* to) {
  engine::SpriteDrawing* picture = hand.get();
  if (!picture) return;
  engine::Vec2 at = from;
  if (to) {
    // Rest on the object, carry it along an eased path, rest on its place, start again.
    const float travel = std::max(0.1f, dragSeconds);
    const float t = std::fmod(pulseTime, travel + 2 * kRestSeconds) - kRestSeconds;
    const float k = easeInOut(std::clamp(t / travel, 0.0f, 1.0f));
    at = {from.x + (to->x - from.x) * k, from.y + (to->y - from.y) * k};
  } else {
    // A press: the fingertip dips onto the object once a pulse.
    const float dip = 0.5f + 0.5f * std::sin(kTwoPi * pulseTime / std::max(0.1f, pulsePeriod));
    at.y += 0.15f * dip;
  }
  engine::Object& h = picture->object();
  h.setPositionXY(at.x + handOffset.x, at.y + handOffset.y);
  picture->enabled = true;
  h.setActive(true);  // after the glow: raised over it
}

void NextStepHint::hide() {
  for (engine::SpriteDrawing* picture : {glow.get(), place.get(), hand.get()})
    if (picture) {
      picture->enabled = false;
      // An on-top picture stays out of the on-top order while hidden; activated again, it
      // is raised over whatever opened since.
      if (picture->object().find<engine::OnTop>()) picture->object().setActive(false);
    }
  hinted.reset();
  hintedTo.reset();
}

engine::Object* NextStepHint::uppermostOther() {
  engine::Object* best = nullptr;
  std::uint64_t raised = 0;
  for (engine::Object* o : world().activeObjects()) {
    const auto* top = o->find<engine::OnTop>();
    if (!top || o->isDescendantOf(&self())) continue;  // the hint's own pictures
    if (!best || top->raisedAt() > raised) {
      best = o;
      raised = top->raisedAt();
    }
  }
  return best;
}

}  // namespace game
