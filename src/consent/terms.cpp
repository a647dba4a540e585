/*
 * Handles the answers to the terms of use. Both ways of accepting store the acceptance through
 * rememberTermsAccepted and then switch to a scene of their own; the other operations open a link
 * or put the popup away.
 */
#include "consent/terms.h"

#include "engine/deployment.h"
#include "engine/settings_store.h"
#include "shell/scene_names.h"

namespace game {

void rememberTermsAccepted(engine::World& world) { world.settings().setInt("CheckTermsOfUse", 1); }

// ---- TermsOfUse ----

void TermsOfUse::describe(engine::Describe<TermsOfUse>& d) {
  d.field("ok", &TermsOfUse::ok);
  d.field("exitDialog", &TermsOfUse::exitDialog);
  d.field("url", &TermsOfUse::url);
  d.switchesTo(scenes::kIntro);
}

void TermsOfUse::onClicked() {
  if (ok) {
    rememberTermsAccepted(world());
    world().switchScene(scenes::kIntro);
  } else {
    world().device().openLink(url);
  }
}

// ---- TermOfUse ----

void TermOfUse::describe(engine::Describe<TermOfUse>& d) {
  d.field("npt", &TermOfUse::npt);
  d.op("OpenLinkHome", &TermOfUse::OpenLinkHome);
  d.op("PressOK", &TermOfUse::PressOK);
  d.op("ClosePopup", &TermOfUse::ClosePopup);
  d.op("DestroyPopup", &TermOfUse::DestroyPopup);
  d.switchesTo(scenes::kHomeLoading, "PressOK");
}

void TermOfUse::OpenLinkHome() {
  if (npt != NPT::OZON) return;
  // The address is looked up at each press and goes through the device's openLink, like the link
  // of TermsOfUse.
  world().device().openLink(world().deployment().text("privacyPolicyUrl"));
}

void TermOfUse::PressOK() {
  rememberTermsAccepted(world());
  world().switchScene(scenes::kHomeLoading);
}

// Hiding keeps the object, so the popup can be activated again; DestroyPopup gives it up.
void TermOfUse::ClosePopup() { self().setActive(false); }

void TermOfUse::DestroyPopup() { self().remove(); }

}  // namespace game
