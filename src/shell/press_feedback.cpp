#include "shell/press_feedback.h"

namespace game {

void TweenPress2::describe(engine::Describe<TweenPress2>& d) {
  d.field("EnableCallback", &TweenPress2::EnableCallback);
  d.field("OJCallback", &TweenPress2::OJCallback);
  d.field("MessageCallback", &TweenPress2::MessageCallback, engine::operationOn(&TweenPress2::OJCallback));
  d.field("timeEff", &TweenPress2::timeEff);
  d.state("IsPress", &TweenPress2::IsPress);
  d.field("DisableAnimator", &TweenPress2::DisableAnimator);
  // Messages reach operations by name whether the game calls them or not.
  d.op("Press", &TweenPress2::Press);
  d.op("PressUp", &TweenPress2::PressUp);
  d.op("CallBack", &TweenPress2::CallBack);
  d.op("FinishTweenPress", &TweenPress2::FinishTweenPress);
}

void TweenPress2::onClicked() {
  if (world().find("Privacy")) return;
  Press();
}

void TweenPress2::Press() {
  if (IsPress) return;
  if (DisableAnimator) {
    engine::Animator& animator = self().get<engine::Animator>("animation controller").require();
    animator.enabled = false;
    // Clip motions are drawn on top of the placement: rewound, a pulse or a spin stands at
    // rest, so the button shows at the plain scale and rotation set here.
    animator.resetRuntime();
    self().setLocalScale({1, 1, 1});
    self().setLocalRotation(0);
  }
  IsPress = true;
  world().tweenScale(self(), {0.8f, 0.8f, 1}, timeEff);
  after(timeEff, "PressUp", [this] { PressUp(); });
}

void TweenPress2::PressUp() {
  world().tweenScale(self(), {1, 1, 1}, timeEff);
  after(timeEff, "CallBack", [this] { CallBack(); });
}

void TweenPress2::CallBack() {
  IsPress = false;
  if (!EnableCallback) return;
  if (engine::Object* receiver = OJCallback.get()) world().sendMessage(*receiver, MessageCallback);
}

void TweenPress2::FinishTweenPress() { IsPress = false; }

}  // namespace game
