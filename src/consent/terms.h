#pragma once
// The terms of use: the buttons of the first-start terms screen and the terms popup of the
// interface. Accepting (either way) is a grown-up's answer: with the deployment setting
// "parentalGate" on it passes the grown-ups' gate first (engine/link_gate.h), and only then
// stores "CheckTermsOfUse" = 1 (so later starts skip the first-start screen) and goes on; a
// gate closed without passing leaves the terms unanswered. Off, one tap accepts.
#include <string>

#include "engine/world.h"

namespace game {

using engine::Behaviour;
using engine::Object;
using engine::Ref;

/// Stores the acceptance of the terms of use for later starts.
void rememberTermsAccepted(engine::World& world);
/// Once a grown-up has passed the gate: stores the acceptance and switches to `nextScene`.
void acceptTerms(engine::World& world, const char* nextScene);

/// A button of the terms screen; acts when clicked. With `ok` it accepts the terms (through
/// the grown-ups' gate) and goes on to "Intro"; otherwise it opens `url`.
class TermsOfUse : public Behaviour {
  LD_BEHAVIOUR(TermsOfUse)
 public:
  bool ok = false;
  Ref<Object> exitDialog;  ///< kept for the scene; no operation uses it
  std::string url;
  void onClicked() override;
};

/// Which page the popup's link opens; there is one.
enum class NPT : int { OZON = 0 };

/// The terms popup ("TermOfUse1", "TermOfUse2"): operations for its interface controls and the
/// back key. No moments of its own.
class TermOfUse : public Behaviour {
  LD_BEHAVIOUR(TermOfUse)
 public:
  NPT page = NPT::OZON;
  /// Opens the privacy-policy page (the deployment setting "privacyPolicyUrl") while `page` is OZON.
  void OpenLinkHome();
  /// Accepts the terms (through the grown-ups' gate) and goes on to "HomeLoading".
  void PressOK();
  /// Hides the popup (also the back key's way to close it).
  void ClosePopup();
  /// Removes the popup at the end of the frame.
  void DestroyPopup();
};

}  // namespace game
