#include "shell/screen_fitting.h"

#include <cmath>

namespace game {

// ---- CamareAutoFull ----

void CamareAutoFull::describe(engine::Describe<CamareAutoFull>& d) { d.field("myAspect", &CamareAutoFull::aspect); }

void CamareAutoFull::onFirstFrame() { world().mainCamera()->aspect = aspect; }

// ---- CameraFollow ----

void CameraFollow::describe(engine::Describe<CameraFollow>& d) {
  d.field("scalesize", &CameraFollow::aspect);
  d.field("action", &CameraFollow::toggled);
  d.field("checkPlay", &CameraFollow::checkPlay);
}

void CameraFollow::onFirstFrame() { world().mainCamera()->aspect = aspect; }

void CameraFollow::onFrame() {
  if (!world().backKeyDown() || !toggled) return;
  toggled->setActive(!toggled->activeSelf());
}

// ---- Font sizes ----

float fontSizeForWidth(int screenWidth, int perWidth800) {
  // The product is an integer, made a 32-bit float, then divided in double precision.
  double size = static_cast<double>(static_cast<float>(screenWidth * perWidth800)) / 800.0;
  // At 1080 pixels and 22 the quotient is 29.7, which gives 30; at 1080 and 30 it is exactly 40.5,
  // which gives 40, not 41.
  return static_cast<float>(std::nearbyint(size));  // default rounding: a half goes to even
}

namespace {
/// The width the font rules scale with: the view's, not the whole screen's, so a screen text
/// keeps its size against the world beside it on a screen of any shape.
int viewWidth(const engine::World& world) { return static_cast<int>(std::lround(world.view().width)); }
}  // namespace

void AutoScaleGuitext::describe(engine::Describe<AutoScaleGuitext>& d) {
  d.field("myAspect", &AutoScaleGuitext::aspect);
}

void AutoScaleGuitext::onFrame() {
  self().get<engine::ScreenText>("screen text")->fontSize = fontSizeForWidth(viewWidth(world()), 22);
}

void ScaleGuiText::describe(engine::Describe<ScaleGuiText>&) {}

void ScaleGuiText::onFrame() {
  self().get<engine::ScreenText>("screen text")->fontSize = fontSizeForWidth(viewWidth(world()), 30);
}

// ---- SortingLayer ----

void SortingLayer::describe(engine::Describe<SortingLayer>& d) {
  d.field("IsSortLayer", &SortingLayer::IsSortLayer);
  d.field("IsDestroy", &SortingLayer::IsDestroy);
  d.field("layer", &SortingLayer::layer);
  d.field("timeLife", &SortingLayer::timeLife);
  d.op("Kill", &SortingLayer::Kill);
}

namespace {
/// The order within the layer of the object's first drawing (sprite, particles, world text).
int& drawingOrderOf(engine::Object& o) {
  // Components are tried in their stored order and the first of any of the three kinds wins, so a
  // particle effect placed before a sprite is the one whose order changes. The result is a
  // reference, which lets the caller assign to it.
  for (auto& c : o.components()) {
    if (auto* s = dynamic_cast<engine::SpriteDrawing*>(c.get())) return s->order;
    if (auto* p = dynamic_cast<engine::Particles*>(c.get())) return p->order;
    if (auto* t = dynamic_cast<engine::TextLabel*>(c.get())) return t->order;
  }
  throw engine::MissingReference("drawing");
}
}  // namespace

void SortingLayer::onCreated() {
  if (IsSortLayer) drawingOrderOf(self()) = layer;
  // The delay runs from creation, whereas TimeLife counts from its first frame.
  if (IsDestroy) after(timeLife, "Kill", [this] { Kill(); });
}

void SortingLayer::Kill() { self().remove(); }

// ---- TimeLife ----

void TimeLife::describe(engine::Describe<TimeLife>& d) {
  d.field("time", &TimeLife::time);
  d.op("Broken", &TimeLife::Broken);
}

// Only an exact 0 is replaced; 0.1 stays 0.1.
void TimeLife::onFirstFrame() { after(time == 0 ? 1.5f : time, "Broken", [this] { Broken(); }); }

void TimeLife::Broken() { self().remove(); }

// ---- DestroyParticle ----

void removeParticleEffect(engine::Particles& effect) {
  effect.stop();
  effect.resetRuntime();
  effect.playOnAwake = false;
  effect.burst = 0;
  effect.maxParticles = 0;  // no room: a later play emits nothing
}

void DestroyParticle::describe(engine::Describe<DestroyParticle>& d) {
  d.field("particel1", &DestroyParticle::particle1);
  d.field("particel2", &DestroyParticle::particle2);
  d.field("particel3", &DestroyParticle::particle3);
  d.field("particel4", &DestroyParticle::particle4);
  d.field("particel5", &DestroyParticle::particle5);
}

void DestroyParticle::onPressed() {
  removeParticleEffect(*particle1);
  removeParticleEffect(*particle2);
  removeParticleEffect(*particle3);
  removeParticleEffect(*particle4);
  removeParticleEffect(*particle5);
}

// ---- SplitCircle ----

void SplitCircle::describe(engine::Describe<SplitCircle>& d) { d.field("bubble", &SplitCircle::bubble); }

}  // namespace game
