#pragma once
// Press feedback of the menus' sprite buttons: a click shrinks the button and grows it back,
// and only then sends a message by name to another object.
#include <string>

#include "engine/world.h"

namespace game {

/// A click (not while an active "Privacy" object exists) or Press() runs one feedback:
/// `timeEff` seconds of shrinking to (0.8, 0.8, 1), `timeEff` seconds of growing back to
/// (1, 1, 1), both as quadratic ease-out scale tweens on game time; at the end the message
/// `MessageCallback` goes to `OJCallback` when `EnableCallback` is set. Clicks during a
/// feedback are lost. Removing the button drops a message that was due.
class TweenPress2 : public engine::Behaviour {
  LD_BEHAVIOUR(TweenPress2)
 public:
  bool EnableCallback = false;
  engine::Ref<engine::Object> OJCallback;
  std::string MessageCallback;
  float timeEff = 0;  ///< seconds, each half of the feedback
  bool IsPress = false;
  bool DisableAnimator = false;

  void onClicked() override;
  /// Starts a feedback unless one is running (interface controls may call it too).
  void Press();

 private:
  void PressUp();
  void CallBack();
  /// Only clears IsPress; reached by a message by name.
  void FinishTweenPress();
};

}  // namespace game
