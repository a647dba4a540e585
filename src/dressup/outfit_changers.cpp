/*
 * An icon and its flying copy run the same frame code, and the copy is told apart by its object
 * name. A press launches the copy; each frame moves it until it is near the target, where it asks
 * for its removal, writes a picture number into the part's switch and fires the shared burst. The
 * paged changers also let the page buttons decide which number is written. The boot changer adds a
 * countdown that icon and copy each keep for themselves, while both write to the same on-screen
 * text.
 */
#include "dressup/outfit_changers.h"

#include <algorithm>
#include <climits>

#include "engine/log.h"
#include "shared/goal_reveal.h"

namespace game {

namespace {

constexpr float kArrivalDistance = 0.5f;
// Added once per frame and not scaled by time: 60 frames add 0.9 to x and y, however long they
// take.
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
  // Still empty here: an unknown name gives the caller an empty reference.
  return found;
}

}  // namespace

// ---- What the flying changers share ----

void FlyingChanger::onFirstFrame() {
  arrivalBurst = world().find("ColliderParticle");
  arrivalBurst->get<engine::Particles>("collider")->stop();
}

bool FlyingChanger::isFlyingCopy() const { return self().name().find("(Clone)") != std::string::npos; }

Object& FlyingChanger::launchCopy(const Clip* pressSound) {
  if (pressSound) world().playClipAt(*pressSound, self().position());
  pressPosition = self().position();
  return world().copy(self(), self().position(), self().rotation());
}

bool FlyingChanger::flyAndArrive() {
  self().get<engine::SpriteDrawing>("sprite")->layer = "Layer5";
  Vec3 towards = target->position();
  // The step follows game time: at speed 5 a frame of 0.02 s moves the copy at most 0.1 units, and
  // moveTowards does not overshoot.
  self().setPosition(engine::moveTowards(self().position(), towards, flySpeed * world().deltaTime()));
  self().setLocalScale(self().localScale() + kGrowthPerFrame);
  if (engine::distance(self().position(), target->position()) >= kArrivalDistance) return false;
  // Removal takes effect at the end of the frame, so the caller can still use this object to set
  // the part and place the arrival sound.
  self().remove();
  return true;
}

void FlyingChanger::showArrival(const Clip* arrivalSound) {
  arrivalBurst->setPosition(target->position());
  auto effect = arrivalBurst->get<engine::Particles>("collider");
  effect->layer = "Layer5";
  effect->order = 10;
  effect->play();
  if (arrivalSound) world().playClipAt(*arrivalSound, self().position());
}

void FlyingChanger::followPage(ChangeSprite& page, const ButtonUp& up, const ButtonDown& down) {
  // With neither button chosen the page keeps its state; with both chosen the second test wins and
  // page 1 is shown.
  if (up.chosen) page.state = 0;
  if (down.chosen) page.state = 1;
}

// ---- ChangeHair and ChangeSkirt ----

template <class C>
void PagedChanger::describePaged(engine::Describe<C>& d, PagedChangerKeys keys) {
  // Naming an inherited member through C still gives a pointer to a member of the base class. The
  // explicit value type lets it convert to a member of C.
  d.template field<Ref<ChangeSprite>>(keys.part, &C::part);
  d.template field<Ref<ChangeSprite>>(keys.icon, &C::icon);
  d.template field<Ref<ButtonUp>>("btnUp", &C::btnUp);
  d.template field<Ref<ButtonDown>>("btnDown", &C::btnDown);
  d.template field<int>("state", &C::state);
  d.template field<Ref<Object>>("gameObj", &C::target);
  d.template field<float>("comeBack", &C::flySpeed);
  d.template state<Vec3>("startPosition", &C::pressPosition);
  d.template state<Ref<Object>>("collider", &C::arrivalBurst);
  d.template field<Clip>("choose", &C::pressSound);
  d.template field<Clip>("colliderSound", &C::arrivalSound);
}

void PagedChanger::onPressed() { launchCopy(&pressSound); }

void PagedChanger::onFrame() {
  // The page is refreshed before the flight step, so the number depends on the page at landing,
  // not at the press: icon 2 gives 3 on page 0 and 9 on page 1.
  followPage(*icon, *btnUp, *btnDown);
  // The name test must come first, because flyAndArrive would move the shelf icon itself and
  // finally remove it.
  if (!isFlyingCopy() || !flyAndArrive()) return;
  part->state = pagedPicture(*icon);
  showArrival(&arrivalSound);
}

void ChangeHair::describe(engine::Describe<ChangeHair>& d) { describePaged(d, kKeys); }

void ChangeSkirt::describe(engine::Describe<ChangeSkirt>& d) { describePaged(d, kKeys); }

// ---- ChangeClothes ----

void ChangeClothes::describe(engine::Describe<ChangeClothes>& d) {
  d.field("clothes", &ChangeClothes::clothes);
  d.field<int>("state", &ChangeClothes::state);
  d.field<Ref<Object>>("gameObj", &ChangeClothes::target);
  d.field<float>("comeBack", &ChangeClothes::flySpeed);
  d.state<Vec3>("startPosition", &ChangeClothes::pressPosition);
  d.state<Ref<Object>>("collider", &ChangeClothes::arrivalBurst);
}

void ChangeClothes::onPressed() { launchCopy(nullptr); }

void ChangeClothes::onFrame() {
  if (!isFlyingCopy() || !flyAndArrive()) return;
  // Icons count from 0 and pictures from 1, so icon 0 selects picture 1.
  clothes->state = state + 1;
  showArrival(nullptr);
}

// ---- ChangeBoot ----

void ChangeBoot::describe(engine::Describe<ChangeBoot>& d) {
  d.field("boot", &ChangeBoot::boot);
  d.field<int>("state", &ChangeBoot::state);
  d.field<Ref<Object>>("gameObj", &ChangeBoot::target);
  d.field<float>("comeBack", &ChangeBoot::flySpeed);
  d.state<Vec3>("startPosition", &ChangeBoot::pressPosition);
  d.state<Ref<Object>>("collider", &ChangeBoot::arrivalBurst);
  d.field("choose", &ChangeBoot::pressSound);
  d.field("colliderSound", &ChangeBoot::arrivalSound);
  d.state("next", &ChangeBoot::nextButton);
  d.state("goals", &ChangeBoot::goalPicture);
  d.field("count", &ChangeBoot::count);
  d.state("countdownFrames", &ChangeBoot::frames_);
  d.state("number", &ChangeBoot::countShown);
  d.state("guitext", &ChangeBoot::countdownText);
}

void ChangeBoot::onCreated() {
  nextButton = objectNamed(world(), "Next");
  goalPicture = objectNamed(world(), "Goals");
  countdownText = objectNamed(world(), "GUIText");
  // Saves the full length before onFrame starts to lower `count`. In a copy this may hold only the
  // frames left, which is why onPressed overwrites it afterwards.
  frames_ = count;
}

void ChangeBoot::onFirstFrame() {
  FlyingChanger::onFirstFrame();
  goalPicture->get<engine::SpriteDrawing>("goals")->enabled = false;
  nextButton->setActive(false);
  // For a copy this brings back the full length that onPressed handed over after onCreated had
  // run.
  count = frames_;
  // Whole-number division after the cap: a length of 3000 shows 15 and 750 shows 7. A length below
  // 100 shows 0, so the goal appears on the first frame.
  countShown = std::min(frames_, kCountdownFrames) / kFramesPerShownStep;
}

void ChangeBoot::onPressed() {
  // The copy counts from the whole length, not from what is left here (its `count`).
  if (auto* copy = launchCopy(&pressSound).find<ChangeBoot>()) copy->frames_ = frames_;
}

void ChangeBoot::onFrame() {
  // The countdown counts frames, whatever the game time does.
  if (count > INT_MIN) --count;
  // The shown number changes only on exact hundreds: 1400 gives 14, which stays until 1300 gives
  // 13. Below zero the test fails and the number stays at 0.
  if (count >= 0 && count <= kCountdownFrames && count % kFramesPerShownStep == 0) countShown = count / kFramesPerShownStep;
  countdownText->get<engine::ScreenText>("guitext")->text = std::to_string(countShown);

  if (isFlyingCopy() && flyAndArrive()) {
    boot->state = state + 1;
    showArrival(&arrivalSound);
  }

  // The shown number stays at 0 after the end, so this call repeats on every later frame.
  if (countShown <= 0) showGoalAndNext(goalPicture, "goals", nextButton);
}

// ---- MakeUp ----

void MakeUp::describe(engine::Describe<MakeUp>& d) {
  d.field("clothes", &MakeUp::clothes);
  d.field("state", &MakeUp::state);
}

void MakeUp::onPressed() { clothes->state = state + 1; }

}  // namespace game
