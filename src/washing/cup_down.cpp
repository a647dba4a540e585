/*
 * Runs the pouring of the cup as a sequence counted in frames, not seconds. A press that finds the
 * animators in the right states raises onChange; onFrame then counts `time` up and falls through
 * its thresholds until the end actions reset both.
 */
#include "washing/cup_down.h"

namespace game {

namespace {
constexpr int kFlowFrom = 10;   ///< [1] shows 1 from this frame of the pour ...
constexpr int kFlowUntil = 140; ///< ... until the frame before this one
constexpr int kPourEnd = 150;   ///< end actions run in this frame and the next
}  // namespace

void CupDown::describe(engine::Describe<CupDown>& d) {
  d.field("changeThis", &CupDown::cupPicture);
  d.field("animators", &CupDown::animators);
  d.state("onChange", &CupDown::onChange);
  d.state("onExist", &CupDown::onExist);
  d.field("reference", &CupDown::soapSwirl);
  d.state("time", &CupDown::time);
  d.field("choose", &CupDown::pourSound);
  d.state("aSource", &CupDown::source);
  d.op("changeState0", &CupDown::changeState0);
  d.op("changeState1", &CupDown::changeState1);
}

void CupDown::onFirstFrame() {
  engine::SoundSource& s = self().add<engine::SoundSource>();
  source = engine::Ref<engine::SoundSource>(s.anchor(), "aSource");
  source->stop();
}

// The pour itself puts animator 0 in state 2 and finally 0, so a further press is refused until
// something sets it back to 1.
void CupDown::onPressed() {
  if (animators[0].getState() != 1 || animators[2].getState() != 0 || animators[3].getState() != 0) return;
  onChange = true;
  source->setClip(pourSound);
  source->play();
  cupPicture->state = 1;
  onExist = true;
}

void CupDown::onFrame() {
  if (onChange) {
    soapSwirl->setPositionXY(0.5f, -0.1f);
    animators[0].setState(2);
    cupPicture->state = 2;
    ++time;
  }
  if (time < kFlowFrom) return;
  // Runs in the later frames too, where the next stage overrides it with 0: the state ends as 1 in
  // frames 10 to 139 and as 0 from 140.
  animators[1].setState(1);
  if (time < kFlowUntil) return;
  animators[1].setState(0);
  if (time < kPourEnd) return;
  source->stop();
  cupPicture->state = 0;
  animators[0].setState(0);
  // In frame 150 onChange is still set, so frame 151 first puts the cup and animator 0 back to 2;
  // the end actions above then run a second time, and only now does counting stop.
  if (time <= kPourEnd) return;
  onChange = false;
  time = 0;
}

void CupDown::changeState0(int id) { animators[0].setState(id); }
void CupDown::changeState1(int id) { animators[1].setState(id); }

}  // namespace game
