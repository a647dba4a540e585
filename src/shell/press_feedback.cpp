#include "shell/press_feedback.h"

namespace game {

void TweenPress2::describe(engine::Describe<TweenPress2>& d) {
  d.field("EnableCallback", &TweenPress2::sendsMessage);
  d.field("OJCallback", &TweenPress2::receiver);
  d.field("MessageCallback", &TweenPress2::message, engine::operationOn(&TweenPress2::receiver));
  d.field("timeEff", &TweenPress2::halfSeconds);
  d.state("IsPress", &TweenPress2::pressing);
  d.field("DisableAnimator", &TweenPress2::stopsAnimator);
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
  if (pressing) return;
  if (stopsAnimator) {
    engine::Animator& animator = self().get<engine::Animator>("animation controller").require();
    animator.enabled = false;
    // Clip motions are drawn on top of the placement: rewound, a pulse or a spin stands at
    // rest, so the button shows at the plain scale and rotation set here.
    animator.resetRuntime();
    self().setLocalScale({1, 1, 1});
    self().setLocalRotation(0);
  }
  pressing = true;
  world().tweenScale(self(), {0.8f, 0.8f, 1}, halfSeconds);
  after(halfSeconds, "PressUp", [this] { PressUp(); });
}

void TweenPress2::PressUp() {
  world().tweenScale(self(), {1, 1, 1}, halfSeconds);
  after(halfSeconds, "CallBack", [this] { CallBack(); });
}

void TweenPress2::CallBack() {
  pressing = false;
  if (!sendsMessage) return;
  if (engine::Object* to = receiver.get()) world().sendMessage(*to, message);
}

void TweenPress2::FinishTweenPress() { pressing = false; }

}  // namespace game
