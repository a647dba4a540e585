/*
 * Plays a timed water run after a press. The press starts the sound, places the water and sets
 * `onChange`; the frame handler counts `time` and switches the controllers and the tap picture at
 * fixed frames. After the end actions it clears both, ready for another press.
 */
#include "washing/washing_water.h"

namespace game {

namespace {
constexpr int kSplashFrom = 40;   ///< [1] shows 1 from this frame of the run ...
constexpr int kSplashUntil = 140; ///< ... until the frame before this one
constexpr int kRunEnd = 150;      ///< end actions run in this frame and the next
}  // namespace

void WashingWater::describe(engine::Describe<WashingWater>& d) {
  d.field("changeOver", &WashingWater::tapPicture);
  d.field("animators", &WashingWater::animators);
  d.field("reference", &WashingWater::water);
  d.field("xPosition", &WashingWater::xPosition);
  d.field("yPosition", &WashingWater::yPosition);
  d.state("onChange", &WashingWater::onChange);
  d.field("choose", &WashingWater::tapSound);
  d.field("colliderSound", &WashingWater::waterSound);
  d.state("aSource", &WashingWater::source);
  d.state("time", &WashingWater::time);
  d.op("changeState0", &WashingWater::changeState0);
  d.op("changeState1", &WashingWater::changeState1);
  d.op("changeState2", &WashingWater::changeState2);
}

void WashingWater::onFirstFrame() {
  // The sound source is created here, so the scene need not supply one; a press gives it its clip.
  engine::SoundSource& s = self().add<engine::SoundSource>();
  source = engine::Ref<engine::SoundSource>(s.anchor(), "aSource");
  source->stop();
}

void WashingWater::onPressed() {
  world().playClipAt(tapSound, self().position());
  // `time` is not reset, so a press during a run does not lengthen it.
  onChange = true;
  source->setClip(waterSound);
  source->play();
  water->setPositionXY(xPosition, yPosition);
  water->setLocalScale({1, 1, 90});
}

void WashingWater::onFrame() {
  if (onChange) {
    animators[0].setState(1);
    ++time;
    tapPicture->state = 1;
    animators[2].setState(1);
  }
  // Each return ends the frame for an earlier phase, so later phases pass through the steps before
  // them. From frame 140, [1] is set to 1 and then to 0 and ends the frame at 0.
  if (time < kSplashFrom) return;
  animators[1].setState(1);
  if (time < kSplashUntil) return;
  animators[1].setState(0);
  if (time < kRunEnd) return;
  tapPicture->state = 0;
  animators[0].setState(0);
  source->stop();
  // Frame 150 leaves `onChange` set, so frame 151 sets the running states again, undoes them above
  // and only then resets the run.
  if (time <= kRunEnd) return;
  onChange = false;
  time = 0;
}

void WashingWater::changeState0(int id) { animators[0].setState(id); }
void WashingWater::changeState1(int id) { animators[1].setState(id); }
void WashingWater::changeState2(int id) { animators[2].setState(id); }

}  // namespace game
