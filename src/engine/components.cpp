/*
 * Carries out what the built-in components do from frame to frame and where they lie in the world.
 * Animator and Particles move on by the time step they are given, while a delayed SoundSource
 * waits for the world's game time. Collider, Camera and Control work from their object's current
 * transform on each call and cache nothing. The audio device may be null, so a SoundSource keeps
 * its own flags and treats the device as optional.
 */
#include "engine/components.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/view_fit.h"
#include "engine/world.h"

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
}  // namespace

// ---- SpriteDrawing ----

Vec2 SpriteDrawing::boundsSize() const {
  Vec2 s = sprite.worldSize();
  Vec3 sc = object().worldScale();
  // A mirrored object has a negative scale, but its size stays positive: 2 units at scale -1.5
  // give 3.
  return {std::fabs(s.x * sc.x), std::fabs(s.y * sc.y)};
}

// ---- Animator ----

const AnimationClip* Animator::currentClip() const {
  auto it = clips.find(state);
  if (it != clips.end()) return &it->second;
  it = clips.find(-1);
  return it != clips.end() ? &it->second : nullptr;
}

void Animator::advance(float dt) {
  // A new state starts its clip at time 0 without adding this step's dt, even while disabled.
  // Disabling only holds the clock; the pose below is still worked out.
  if (state != shownState_) {
    shownState_ = state;
    clipTime_ = 0;
  } else if (enabled) {
    clipTime_ += double(dt) * speed;
  }
  const AnimationClip* clip = currentClip();
  // Back to neutral first: the motions below add to and multiply these values, which would
  // otherwise pile up from frame to frame, and a state without a clip must show none of them.
  visualOffset_ = {};
  visualRotation_ = 0;
  visualScale_ = 1;
  visualHidden_ = false;
  visualAlpha_ = 1;
  if (!clip) return;
  float t = static_cast<float>(clipTime_);
  visualOffset_ = clip->offset;
  visualScale_ = clip->scale;
  visualHidden_ = clip->hidden;
  visualAlpha_ = clip->alpha;
  if (clip->spinDegPerSecond != 0) visualRotation_ += std::fmod(clip->spinDegPerSecond * t, 360.0f);
  if (clip->swingDegrees != 0 && clip->swingPeriod > 0)
    visualRotation_ += clip->swingDegrees * std::sin(2 * kPi * t / clip->swingPeriod);
  if (clip->bobAmplitude != 0 && clip->bobPeriod > 0)
    visualOffset_.y += clip->bobAmplitude * std::sin(2 * kPi * t / clip->bobPeriod);
  if (clip->pulseAmplitude != 0 && clip->pulsePeriod > 0)
    visualScale_ *= 1 + clip->pulseAmplitude * std::sin(2 * kPi * t / clip->pulsePeriod);
  if (!clip->frames.empty()) {
    auto n = static_cast<long long>(clip->frames.size());
    // The small addition keeps a time that rounding left just under a frame's start from showing
    // the frame before.
    long long f = clip->fps > 0 ? static_cast<long long>(std::floor(t * clip->fps + 1e-4)) : 0;
    // The double modulo keeps the index in range when a negative speed runs the clock backwards:
    // with 4 frames, -1 becomes 3. A clip that does not loop holds its last frame, so 7 also
    // becomes 3.
    f = clip->loop ? ((f % n) + n) % n : std::clamp(f, 0LL, n - 1);
    if (SpriteDrawing* d = object().find<SpriteDrawing>()) d->sprite = clip->frames[static_cast<std::size_t>(f)];
  }
}

// ---- Collider ----

Vec2 Collider::worldCentre() const {
  Vec3 p = object().position();
  Vec3 s = object().worldScale();
  float rot = object().rotation() * kDegToRad;
  // The offset is scaled before it is turned: (1, 0) at scale 2 and 90 degrees puts the centre 2
  // units above the object.
  float ox = offset.x * s.x, oy = offset.y * s.y;
  float c = std::cos(rot), sn = std::sin(rot);
  return {p.x + ox * c - oy * sn, p.y + ox * sn + oy * c};
}

Vec2 Collider::worldHalfSize() const {
  Vec3 s = object().worldScale();
  // Rotation moves a box's centre but does not turn the box, which stays aligned with the axes in
  // the tests below.
  return {std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2};
}

float Collider::worldRadius() const {
  Vec3 s = object().worldScale();
  // Under uneven scale a circle stays a circle and takes the larger axis: radius 0.5 at scale (1,
  // 3) gives 1.5.
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool Collider::containsPoint(Vec2 p) const {
  Vec2 c = worldCentre();
  if (shape == Shape::Circle) {
    float r = worldRadius();
    float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy <= r * r;
  }
  Vec2 h = worldHalfSize();
  return std::fabs(p.x - c.x) <= h.x && std::fabs(p.y - c.y) <= h.y;
}

bool Collider::overlaps(const Collider& o) const {
  Vec2 a = worldCentre(), b = o.worldCentre();
  if (shape == Shape::Circle && o.shape == Shape::Circle) {
    float r = worldRadius() + o.worldRadius();
    float dx = a.x - b.x, dy = a.y - b.y;
    // Strictly less, here and in the cases below: shapes that only touch do not overlap, whereas
    // containsPoint() counts the border as inside.
    return dx * dx + dy * dy < r * r;
  }
  if (shape == Shape::Box && o.shape == Shape::Box) {
    Vec2 ha = worldHalfSize(), hb = o.worldHalfSize();
    return std::fabs(a.x - b.x) < ha.x + hb.x && std::fabs(a.y - b.y) < ha.y + hb.y;
  }
  const Collider& box = shape == Shape::Box ? *this : o;
  const Collider& circle = shape == Shape::Box ? o : *this;
  Vec2 bc = box.worldCentre(), h = box.worldHalfSize(), cc = circle.worldCentre();
  float r = circle.worldRadius();
  // The box's point nearest to the circle's centre. For a box from -1 to 1 and a circle at x = 3
  // with radius 2, it is x = 1, at distance 2, so they only touch. A centre inside the box gives
  // distance 0.
  float nx = std::clamp(cc.x, bc.x - h.x, bc.x + h.x);
  float ny = std::clamp(cc.y, bc.y - h.y, bc.y + h.y);
  float dx = cc.x - nx, dy = cc.y - ny;
  return dx * dx + dy * dy < r * r;
}

// ---- SoundSource ----

void SoundSource::play() {
  delay_ = -1;
  paused_ = false;
  playing_ = true;
  if (AudioOut* a = world().audio(); a && !clip.empty()) a->play(id(), clip.path, loop, volume);
}

void SoundSource::playDelayed(float seconds) {
  if (seconds <= 0) {
    play();
    return;
  }
  if (AudioOut* a = world().audio()) a->stop(id());
  playing_ = false;
  paused_ = false;
  // Serves as a flag, negative when no start is pending; the due time itself is in playAt_.
  delay_ = seconds;
  playAt_ = world().gameTime() + seconds;
}

void SoundSource::pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  if (AudioOut* a = world().audio()) a->pause(id());
}

void SoundSource::stop() {
  delay_ = -1;
  playing_ = false;
  paused_ = false;
  if (AudioOut* a = world().audio()) a->stop(id());
}

bool SoundSource::isPlaying() const {
  if (!playing_ || paused_) return false;
  // Only the device knows when a clip that does not loop has ended; without one, a started source
  // counts as playing until it is stopped or paused.
  if (AudioOut* a = world().audio()) return a->isPlaying(id());
  return true;
}

void SoundSource::advance(float /*dt*/) {
  if (delay_ < 0) return;
  // Due on game time, like a timed call asked for at the same moment.
  if (world().gameTime() >= playAt_ - 1e-6) play();
}

void SoundSource::onActivated() {
  if (playOnAwake && !awoken_) {
    awoken_ = true;
    play();
  } else if (paused_) {
    // A source resumes where it was when its object comes back.
  }
}

void SoundSource::onDeactivated() {
  if (AudioOut* a = world().audio(); a && playing_) a->stop(id());
  playing_ = false;
  delay_ = -1;
}

// ---- Particles ----

void Particles::play() {
  // A second call while emitting does nothing, so the burst is not repeated.
  if (emitting_) return;
  emitting_ = true;
  emitClock_ = 0;
  emitCarry_ = 0;
  for (int i = 0; i < burst; ++i) spawn();
}

void Particles::stop() { emitting_ = false; }

void Particles::onActivated() {
  if (playOnAwake && !awoken_) {
    awoken_ = true;
    play();
  }
}

void Particles::spawn() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  auto uni = [this](float a, float b) {
    std::uniform_real_distribution<float> d(std::min(a, b), std::max(a, b));
    return d(rng_);
  };
  Vec3 p = object().position();
  float ang = uni(angleMin, angleMax) * kDegToRad;
  float sp = uni(speedMin, speedMax);
  // The draws share rng_ in a fixed order, so adding or moving one changes the pattern that a
  // given seed produces.
  float rr = spawnRadius > 0 ? uni(0, spawnRadius) : 0;
  float ra = uni(0, 2 * kPi);
  Particle q;
  q.pos = {p.x + rr * std::cos(ra), p.y + rr * std::sin(ra)};
  q.vel = {sp * std::cos(ang), sp * std::sin(ang)};
  q.life = uni(lifeMin, lifeMax);
  q.rotation = uni(0, 360);
  q.sprite = sprites.empty() ? 0 : static_cast<int>(rng_() % sprites.size());
  particles_.push_back(q);
}

void Particles::advance(float dt) {
  if (dt <= 0) return;
  for (auto& q : particles_) {
    q.age += dt;
    q.vel.y -= gravity * dt;
    q.pos.x += q.vel.x * dt;
    q.pos.y += q.vel.y * dt;
    q.rotation += spin * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& q) { return q.age >= q.life; }),
                   particles_.end());
  if (!emitting_) return;
  emitClock_ += dt;
  // Fractions of a particle carry over: rate 10 and dt 0.25 give 2.5, so two spawn now and the 0.5
  // left makes it three next time.
  emitCarry_ += rate * dt;
  while (emitCarry_ >= 1) {
    emitCarry_ -= 1;
    spawn();
  }
  // Ends emission only; live particles go on moving above until their life is over.
  if (!loop && emitClock_ >= duration) emitting_ = false;
}

// ---- Camera ----

Vec3 Camera::screenToWorld(Vec3 screen, int w, int h) const {
  const Vec3 c = object().position();
  const ScreenRect view = fitView(w, h, aspect);
  const float fx = view.width > 0 ? (screen.x - view.x) / view.width : 0.5f;
  const float fy = view.height > 0 ? (screen.y - view.y) / view.height : 0.5f;
  // Screen y grows downwards and world y upwards, hence the flipped sign. With halfHeight 5 and
  // aspect 1.5, the middle of the view's right edge lies 7.5 units right of the camera.
  return {c.x + (fx * 2 - 1) * halfHeight * aspect, c.y + (1 - fy * 2) * halfHeight, c.z + screen.z};
}

Vec2 Camera::worldToScreen(Vec3 p, int w, int h) const {
  const Vec3 c = object().position();
  const ScreenRect view = fitView(w, h, aspect);
  const float fx = ((p.x - c.x) / (halfHeight * aspect) + 1) / 2;
  const float fy = (1 - (p.y - c.y) / halfHeight) / 2;
  return {view.x + fx * view.width, view.y + fy * view.height};
}

// ---- OnTop ----

void OnTop::onActivated() { raisedAt_ = world().nextId(); }

// ---- Control ----

void Control::onClicked() {
  if (!enabled || !operation || operation->empty()) return;
  Object& to = target ? *target : object();
  if (argument.given())
    world().invoke(to, *operation, argument);
  else
    world().sendMessage(to, *operation);
}

const Object* Control::receiver() const { return target ? target.get() : &object(); }

bool Control::containsPoint(Vec2 p) const {
  // A collider decides alone: when it is disabled, the control cannot be hit, even if a sprite is
  // there.
  if (const Collider* c = object().find<Collider>()) return c->enabled && c->containsPoint(p);
  if (const SpriteDrawing* d = object().find<SpriteDrawing>()) {
    Vec2 b = d->boundsSize();
    Vec3 o = object().position();
    Vec2 piv = d->sprite.pivot;
    float left = o.x - b.x * piv.x, bottom = o.y - b.y * piv.y;
    return p.x >= left && p.x <= left + b.x && p.y >= bottom && p.y <= bottom + b.y;
  }
  return false;
}

}  // namespace engine
