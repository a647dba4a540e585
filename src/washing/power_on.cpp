/*
 * Drives one wash from a single frame counter. A press that passes the checks sets `onChange`; the
 * frame handler then counts, keeps the running pictures set, updates the label and, from frame
 * 600, applies the end state. `time` stays above the limit until the door controller shows 1, and
 * only then are the counter and both loads reset, which makes the next wash possible.
 */
#include "washing/power_on.h"

#include <iterator>

namespace game {

namespace {
constexpr int kWashEnd = 600;   ///< frames of a wash
constexpr int kTextEvery = 50;  ///< the label changes in frame 1 and every 50 frames after
constexpr const char* kTexts[] = {"12", "11", "10", "09", "08", "07", "06", "05", "04", "03", "02", "01", "00"};
// One text for the start and one for each 50 frames: 600 / 50 + 1 = 13. Changing the length or the
// step without the table stops the build.
static_assert(std::size(kTexts) == kWashEnd / kTextEvery + 1);
}  // namespace

// Frame 1 gives "12", frame 50 gives index 1, "11", and frame 600 gives index 12, "00". Frames 0
// and 601 give nullptr, so the label is left alone while idle and while waiting for the door.
const char* PowerOn::countdownText(int frame) {
  if (frame == 1) return kTexts[0];
  if (frame < kTextEvery || frame > kWashEnd || frame % kTextEvery != 0) return nullptr;
  return kTexts[frame / kTextEvery];
}

void PowerOn::describe(engine::Describe<PowerOn>& d) {
  d.field("animators", &PowerOn::animators);
  d.field("washingPowder", &PowerOn::washingPowder);
  d.state("animatorRefer", &PowerOn::helperAnimator);
  d.field("reference", &PowerOn::helper);
  d.field("xPosition", &PowerOn::helperX);
  d.field("yPosition", &PowerOn::helperY);
  d.state("onChange", &PowerOn::onChange);
  d.field("moveThings", &PowerOn::moveThings);
  d.field("guiTexts", &PowerOn::countdown);
  d.field("cupDown", &PowerOn::cupDown);
  d.field("colliderSound", &PowerOn::startSound);
  d.state("aSource", &PowerOn::source);
  d.state("time", &PowerOn::time);
  d.op("changeState0", &PowerOn::changeState0);
  d.op("changeState1", &PowerOn::changeState1);
  d.op("changeState2", &PowerOn::changeState2);
}

void PowerOn::onCreated() { washingPowder->stop(); }

void PowerOn::onFirstFrame() {
  helperAnimator = helper->getInSelfOrChildren<Animator>();
  source = self().get<engine::SoundSource>();
  source->stop();
}

void PowerOn::onPressed() {
  if (animators[0].getState() == 1) return;  // a wash is running
  if (animators[3].getState() == 1) return;  // the door is open
  if (!cupDown->onExist) return;             // no detergent
  if (!moveThings[0].inMachine && !moveThings[1].inMachine) return;  // nothing inside
  onChange = true;
  helperAnimator->setState(0);
  world().playClipAt(startSound, self().position());
  source->play();
}

void PowerOn::onFrame() {
  // 1. Running.
  if (onChange) {
    ++time;
    animators[0].setState(1);
    helperAnimator->setState(0);
    washingPowder->layer = "Layer1";
    washingPowder->order = 10;
    washingPowder->play();  // keeps playing if it already does
    if (moveThings[0].inMachine)
      animators[1].setState(1);
    else if (moveThings[1].inMachine)
      animators[2].setState(1);
  }
  // 2. Countdown.
  if (const char* text = countdownText(time)) countdown->text = text;
  // 3. End: repeated every frame while waiting for the door.
  if (time >= kWashEnd) {
    // In frame 601 the running step above has set its states once more, so these actions must come
    // after it to undo them. They also need `inMachine` to tell which load was washed, so they
    // must come before the release below.
    animators[0].setState(0);
    washingPowder->stop();
    if (moveThings[0].inMachine) {
      animators[1].setState(0);
      moveThings[0].washed = true;
    } else if (moveThings[1].inMachine) {
      animators[2].setState(0);
      moveThings[1].washed = true;
    }
    // Cleared again in each waiting frame, so detergent that arrives before the door opens is
    // lost.
    cupDown->onExist = false;
    helperAnimator->setState(1);
    helper->setPositionXY(helperX, helperY);
    source->stop();
  }
  // 4. Release, once the door is open.
  if (time > kWashEnd) {
    // Stops the counter at 601, where it stays until the door opens.
    onChange = false;
    if (animators[3].getState() == 1) {
      time = 0;
      moveThings[0].inMachine = false;
      moveThings[1].inMachine = false;
    }
  }
}

void PowerOn::changeState0(int id) { animators[0].setState(id); }
void PowerOn::changeState1(int id) { animators[1].setState(id); }
void PowerOn::changeState2(int id) { animators[2].setState(id); }

}  // namespace game
