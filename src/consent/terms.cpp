/*
 * Two kinds of control, a clickable button and a popup, share one acceptance path and differ in
 * the scene they go on to. Acceptance is asked through the world's link gate, and its callback
 * stores the answer and switches the scene. Opening a link or closing the popup stores nothing.
 */
#include "consent/terms.h"

#include "engine/deployment.h"
#include "engine/settings_store.h"
#include "shared/scene_names.h"

namespace game {

void rememberTermsAccepted(engine::World& world) { world.settings().setInt("CheckTermsOfUse", 1); }

void acceptTerms(engine::World& world, const char* nextScene) {
  // The callback keeps `world` by reference and `nextScene` as a bare pointer, so both must stay
  // valid until the gate answers.
  world.linkGate().askGrownUp("This accepts the terms of use.", [&world, nextScene] {
    // Stored before the switch, so the next scene already finds the acceptance.
    rememberTermsAccepted(world);
    world.switchScene(nextScene);
  });
}

// ---- TermsOfUse ----

void TermsOfUse::describe(engine::Describe<TermsOfUse>& d) {
  d.field("ok", &TermsOfUse::ok);
  d.field("exitDialog", &TermsOfUse::exitDialog);
  d.field("url", &TermsOfUse::url);
  d.switchesTo(scenes::kIntro);
}

void TermsOfUse::onClicked() {
  if (ok) {
    acceptTerms(world(), scenes::kIntro);
  } else {
    world().device().openLink(url);
  }
}

// ---- TermOfUse ----

void TermOfUse::describe(engine::Describe<TermOfUse>& d) {
  d.field("npt", &TermOfUse::page);
  d.op("OpenLinkHome", &TermOfUse::OpenLinkHome);
  d.op("PressOK", &TermOfUse::PressOK);
  d.op("ClosePopup", &TermOfUse::ClosePopup);
  d.op("DestroyPopup", &TermOfUse::DestroyPopup);
  d.switchesTo(scenes::kHomeLoading, "PressOK");
}

void TermOfUse::OpenLinkHome() {
  if (page != NPT::OZON) return;
  world().device().openLink(world().deployment().text("privacyPolicyUrl"));
}

void TermOfUse::PressOK() { acceptTerms(world(), scenes::kHomeLoading); }

void TermOfUse::ClosePopup() { self().setActive(false); }

void TermOfUse::DestroyPopup() { self().remove(); }

}  // namespace game
