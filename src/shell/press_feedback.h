#pragma once
// Press feedback of the menus' sprite buttons: a click shrinks the button and grows it back,
// and only then sends a message by name to another object.
#include <string>

#include "engine/world.h"

namespace game {

/// A click (not while an active "Privacy" object exists) or Press() runs one feedback:
/// `halfSeconds` seconds of shrinking to (0.8, 0.8, 1), `halfSeconds` seconds of growing back to
/// (1, 1, 1), both as quadratic ease-out scale tweens on game time; at the end the message
/// `message` goes to `receiver` when `sendsMessage` is set. Clicks during a
/// feedback are lost. Removing the button drops a message that was due.
class TweenPress2 : public engine::Behaviour {
  LD_BEHAVIOUR(TweenPress2)
 public:
  bool sendsMessage = false;
  engine::Ref<engine::Object> receiver;
  std::string message;
  float halfSeconds = 0;  ///< seconds, each half of the feedback
  bool pressing = false;
  bool stopsAnimator = false;  ///< a press first stops the own animator and rests the button

  void onClicked() override;
  /// Starts a feedback unless one is running (interface controls may call it too).
  void Press();

 private:
  void PressUp();
  void CallBack();
  /// Only clears pressing; reached by a message by name.
  void FinishTweenPress();
};

}  // namespace game
