// The behaviour types of this part of the folder, one line each.
#include "shell/register.h"

#include "shell/next_step_hint.h"
#include "shell/press_feedback.h"
#include "shell/screen_fitting.h"

namespace game {

void registerShellScreen(engine::Registry& r) {
  r.add<TweenPress2>();
  r.add<CamareAutoFull>();
  r.add<CameraFollow>();
  r.add<AutoScaleGuitext>();
  r.add<ScaleGuiText>();
  r.add<SortingLayer>();
  r.add<TimeLife>();
  r.add<DestroyParticle>();
  r.add<SplitCircle>();
  r.add<NextStepHint>();
}

}  // namespace game
