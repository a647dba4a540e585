/*
 * Makes one decision per frame: onFrame asks nextStep which step applies, updates two clocks (time
 * on the same step, time since the last touch), then either hides the glow or lets showOver fit it
 * around the step's object. The object kept in `hinted` links one frame to the next, so the pulse
 * runs on while the target stays the same and starts afresh after a hide.
 */
#include "shell/next_step_hint.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kSmallest = 1.2f;  ///< world units: a small button still gets a visible ring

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
  d.field("idleSeconds", &NextStepHint::idleSeconds);
  d.field("quietSeconds", &NextStepHint::quietSeconds);
  d.field("pulsePeriod", &NextStepHint::pulsePeriod);
  d.field("margin", &NextStepHint::margin);
  d.state("step", &NextStepHint::step);
  d.state("sinceProgress", &NextStepHint::sinceProgress);
  d.state("sinceTouch", &NextStepHint::sinceTouch);
  d.state("hinted", &NextStepHint::hinted);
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
  const float dt = world().deltaTime();
  const int now = nextStep();
  // A change to or from -1 counts too, so the wait for idleSeconds starts again whenever the
  // answer differs from the last frame's.
  if (now != step) {
    step = now;
    sinceProgress = 0;
  } else {
    sinceProgress += dt;
  }
  const bool touching = world().pointerHeld();
  sinceTouch = touching ? 0 : sinceTouch + dt;

  engine::Object* target = step >= 0 ? steps[static_cast<std::size_t>(step)].hint.get() : nullptr;
  const bool show = target && glow && target->activeInScene() && !touching && world().timeScale() > 0 &&
                    sinceProgress >= idleSeconds && sinceTouch >= quietSeconds;
  if (!show) {
    hide();
    return;
  }
  if (!hinted.is(target)) pulseTime = 0;
  pulseTime += dt;
  showOver(*target);
}

void NextStepHint::showOver(engine::Object& target) {
  engine::SpriteDrawing& picture = *glow;
  engine::Object& g = picture.object();
  engine::Vec2 centre, size;
  extentOf(target, centre, size);
  const engine::Vec2 native = picture.sprite.worldSize();
  // With the default period of 0.9 s the wave peaks at 0.225 s, where margin 1.45 becomes 1.566
  // and alpha 1; at 0.675 s they are 1.334 and 0.6. The floor of 0.1 keeps a zero or negative
  // period out of the division.
  const float wave = std::sin(kTwoPi * pulseTime / std::max(0.1f, pulsePeriod));
  const float pulse = margin * (1 + 0.08f * wave);
  const float w = std::max(size.x, kSmallest) * pulse, h = std::max(size.y, kSmallest) * pulse;
  g.setPositionXY(centre.x, centre.y);
  // The scale is the wanted size over the picture's own size; a picture without size would divide
  // by zero, so its scale is left as it was.
  if (native.x > 0 && native.y > 0) g.setLocalScale({w / native.x, h / native.y, 1});
  picture.tint.a = 0.8f + 0.2f * wave;
  picture.enabled = true;
  hinted = target.ref("hinted");
}

void NextStepHint::hide() {
  if (engine::SpriteDrawing* picture = glow.get()) picture->enabled = false;
  hinted.reset();
}

}  // namespace game
