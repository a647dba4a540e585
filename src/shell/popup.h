#pragma once
// A popup over the scene: a card on a dimmed veil, its root carrying OnTop (the grown-ups'
// privacy popup, the big promotion). While it is the uppermost open popup, the back key
// presses its close control (the scene's FullScreen asks), so the back key always closes the
// popup the child sees before it reaches the quit dialog; the veil beside the card carries
// the same operation, so a tap there closes it too.
#include "engine/world.h"

namespace game {

class Popup : public engine::Behaviour {
  LD_BEHAVIOUR(Popup)
 public:
  /// The control that closes the popup (its close button).
  engine::Ref<engine::Control> close{"close"};

  /// Presses `close`, as a tap on the close button would.
  void Close();

  /// The open popup that lies uppermost (its OnTop activated last), or null.
  static Popup* uppermost(engine::World& world);
  /// The root of the open OnTop hierarchy that lies uppermost (a popup, a dialog), or null.
  static engine::Object* uppermostOnTop(engine::World& world);
};

}  // namespace game
