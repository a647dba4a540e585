#include "dressup/outfit_changers.h"

#include <algorithm>
#include <climits>

#include "engine/log.h"
#include "shared/goal_reveal.h"

namespace game {

namespace {

constexpr float kArrivalDistance = 0.5f;
constexpr Vec3 kGrowthPerFrame{0.015f, 0.015f, 1};
constexpr int kCountdownFrames = 1500;  ///< the last frames, shown as 15 ... 0
constexpr int kFramesPerShownStep = 100;

/// The object of that name: the first active one, else the first inactive one of the scene.
/// Boot copies are made after their icons have switched "Next" off, and must still find it
/// to switch it off again.
Ref<Object> objectNamed(engine::World& world, const char* name) {
  Ref<Object> found = world.find(name);
  if (found) return found;
  for (Object* o : world.allObjects())
    if (o->name() == name) return o->ref(name);
  return found;
}

}  // namespace

// ---- What the flying changers share ----

void FlyingChanger::onFirstFrame() {
  collider = world().find("ColliderParticle");
  collider->get<engine::Particles>("collider")->stop();
}

bool FlyingChanger::isFlyingCopy() const { return self().name().find("(Clone)") != std::string::npos; }

Object& FlyingChanger::launchCopy(const Clip* choose) {
  if (choose) world().playClipAt(*choose, self().position());
  startPosition = self().position();
  return world().copy(self(), self().position(), self().rotation());
}

bool FlyingChanger::flyAndArrive() {
  self().get<engine::SpriteDrawing>("sprite")->layer = "Layer5";
  Vec3 target = gameObj->position();
  self().setPosition(engine::moveTowards(self().position(), target, comeBack * world().deltaTime()));
  self().setLocalScale(self().localScale() + kGrowthPerFrame);
  if (engine::distance(self().position(), gameObj->position()) >= kArrivalDistance) return false;
  self().remove();
  return true;
}

void FlyingChanger::showArrival(const Clip* colliderSound) {
  collider->setPosition(gameObj->position());
  auto effect = collider->get<engine::Particles>("collider");
  effect->layer = "Layer5";
  effect->order = 10;
  effect->play();
  if (colliderSound) world().playClipAt(*colliderSound, self().position());
}

void FlyingChanger::followPage(ChangeSprite& page, const ButtonUp& up, const ButtonDown& down) {
  if (up.chosen) page.state = 0;
  if (down.chosen) page.state = 1;
}

// ---- ChangeHair and ChangeSkirt ----

template <class C>
void PagedChanger::describePaged(engine::Describe<C>& d, PagedChangerKeys keys) {
  d.template field<Ref<ChangeSprite>>(keys.part, &C::part);
  d.template field<Ref<ChangeSprite>>(keys.icon, &C::icon);
  d.template field<Ref<ButtonUp>>("btnUp", &C::btnUp);
  d.template field<Ref<ButtonDown>>("btnDown", &C::btnDown);
  d.template field<int>("state", &C::state);
  d.template field<Ref<Object>>("gameObj", &C::gameObj);
  d.template field<float>("comeBack", &C::comeBack);
  d.template state<Vec3>("startPosition", &C::startPosition);
  d.template state<Ref<Object>>("collider", &C::collider);
  d.template field<Clip>("choose", &C::choose);
  d.template field<Clip>("colliderSound", &C::colliderSound);
}

void PagedChanger::onPressed() { launchCopy(&choose); }

void PagedChanger::onFrame() {
  followPage(*icon, *btnUp, *btnDown);
  if (!isFlyingCopy() || !flyAndArrive()) return;
  part->state = pagedPicture(*icon);
  showArrival(&colliderSound);
}

void ChangeHair::describe(engine::Describe<ChangeHair>& d) { describePaged(d, kKeys); }

void ChangeSkirt::describe(engine::Describe<ChangeSkirt>& d) { describePaged(d, kKeys); }

// ---- ChangeClothes ----

void ChangeClothes::describe(engine::Describe<ChangeClothes>& d) {
  d.field("clothes", &ChangeClothes::clothes);
  d.field<int>("state", &ChangeClothes::state);
  d.field<Ref<Object>>("gameObj", &ChangeClothes::gameObj);
  d.field<float>("comeBack", &ChangeClothes::comeBack);
  d.state<Vec3>("startPosition", &ChangeClothes::startPosition);
  d.state<Ref<Object>>("collider", &ChangeClothes::collider);
}

void ChangeClothes::onPressed() { launchCopy(nullptr); }

void ChangeClothes::onFrame() {
  if (!isFlyingCopy() || !flyAndArrive()) return;
  clothes->state = state + 1;
  showArrival(nullptr);
}

// ---- ChangeBoot ----

void ChangeBoot::describe(engine::Describe<ChangeBoot>& d) {
  d.field("boot", &ChangeBoot::boot);
  d.field<int>("state", &ChangeBoot::state);
  d.field<Ref<Object>>("gameObj", &ChangeBoot::gameObj);
  d.field<float>("comeBack", &ChangeBoot::comeBack);
  d.state<Vec3>("startPosition", &ChangeBoot::startPosition);
  d.state<Ref<Object>>("collider", &ChangeBoot::collider);
  d.field("choose", &ChangeBoot::choose);
  d.field("colliderSound", &ChangeBoot::colliderSound);
  d.state("next", &ChangeBoot::next);
  d.state("goals", &ChangeBoot::goals);
  d.field("count", &ChangeBoot::count);
  d.state("countdownFrames", &ChangeBoot::frames_);
  d.state("number", &ChangeBoot::number);
  d.state("guitext", &ChangeBoot::guitext);
}

void ChangeBoot::onCreated() {
  next = objectNamed(world(), "Next");
  goals = objectNamed(world(), "Goals");
  guitext = objectNamed(world(), "GUIText");
  frames_ = count;
}

void ChangeBoot::onFirstFrame() {
  FlyingChanger::onFirstFrame();
  goals->get<engine::SpriteDrawing>("goals")->enabled = false;
  next->setActive(false);
  count = frames_;
  number = std::min(frames_, kCountdownFrames) / kFramesPerShownStep;
}

void ChangeBoot::onPressed() {
  // The copy counts from the whole length, not from what is left here (its `count`).
  if (auto* copy = launchCopy(&choose).find<ChangeBoot>()) copy->frames_ = frames_;
}

void ChangeBoot::onFrame() {
  // The countdown counts frames, whatever the game time does.
  if (count > INT_MIN) --count;
  if (count >= 0 && count <= kCountdownFrames && count % kFramesPerShownStep == 0) number = count / kFramesPerShownStep;
  guitext->get<engine::ScreenText>("guitext")->text = std::to_string(number);

  if (isFlyingCopy() && flyAndArrive()) {
    boot->state = state + 1;
    showArrival(&colliderSound);
  }

  if (number <= 0) showGoalAndNext(goals, "goals", next);
}

// ---- MakeUp ----

void MakeUp::describe(engine::Describe<MakeUp>& d) {
  d.field("clothes", &MakeUp::clothes);
  d.field("state", &MakeUp::state);
}

void MakeUp::onPressed() { clothes->state = state + 1; }

}  // namespace game
