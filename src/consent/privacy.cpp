/*
 * Two separate behaviours switch privacy objects on and off. The first is driven by one stored
 * integer: it sets the frame on the first frame, and button code 1 writes the value and hides the
 * frame in the same step. The second takes its remote switches and a connection flag from one
 * service object. It settles the popup once at creation, then corrects the button on every frame.
 */
#include "consent/privacy.h"

#include "engine/settings_store.h"

namespace game {

// ---- PrivacyManager ----

void PrivacyManager::describe(engine::Describe<PrivacyManager>& d) {
  d.field("popPrivacy", &PrivacyManager::popPrivacy);
  d.field("framePrivacy", &PrivacyManager::framePrivacy, engine::shownAtStartWhen(&PrivacyManager::frameShown));
  d.op("TriggerButtons", &PrivacyManager::TriggerButtons);
}

bool PrivacyManager::frameShown(const engine::SettingsStore& settings) {
  // A missing entry reads as 0, so a first run shows the frame; 1 is the one value that hides it.
  return settings.getInt("PrivacyFrame", 0) != 1;
}

void PrivacyManager::onFirstFrame() { framePrivacy->setActive(frameShown(world().settings())); }

void PrivacyManager::TriggerButtons(int but) {
  switch (but) {
    case 0:
      popPrivacy->setActive(true);
      break;
    case 1:
      world().settings().setInt("PrivacyFrame", 1);
      framePrivacy->setActive(false);
      break;
    case 2:
      popPrivacy->setActive(false);
      break;
    default:
      break;
  }
}

// ---- RemoteControlPolicy ----

using ParentsControl = LoadRemotePolicy::ParentsControl;
using PolicyControl = LoadRemotePolicy::PolicyControl;

void RemoteControlPolicy::describe(engine::Describe<RemoteControlPolicy>& d) {
  d.state("RemoteCtrl", &RemoteControlPolicy::policyLoader);
  d.state("TestConnect", &RemoteControlPolicy::probe);
  // Both shown as the scene starts unless the remote policy says Off, which only the running
  // game knows (the answer of its download): counted as shown.
  d.field("BtPrivacy", &RemoteControlPolicy::privacyButton, engine::shownAtStart);
  d.field("PopUpPolicy_destroy", &RemoteControlPolicy::startPopup, engine::shownAtStart);
  d.field("PopUpPolicy2_dontDestroy", &RemoteControlPolicy::requestedPopup);
  d.op("ShowPopup", &RemoteControlPolicy::ShowPopup);
}

void RemoteControlPolicy::onCreated() {
  if (Object* service = world().find("LoadAdsApp").get()) {
    policyLoader = service->get<LoadRemotePolicy>();
    probe = service->get<game::TestConnect>();
  }
  // At creation anything but Off shows the button, and the connection is not considered; onFrame
  // does that from its first run on.
  const bool showButton = policyLoader->BtPrivacyShow != ParentsControl::Off;
  privacyButton->setActive(showButton);
  if (startPopup) startPopup->setActive(policyLoader->PolicyShow != PolicyControl::Off);
}

void RemoteControlPolicy::onFrame() {
  // This writes to the shared probe, not to a local copy, and nothing here sets the flag back to
  // true.
  if (!world().device().networkReachable()) probe->Connected = false;
  const bool connected = probe->Connected;
  // The activeInScene tests limit setActive to real changes, and at most one of these three cases
  // applies in a frame.
  if (!connected && privacyButton->activeInScene()) privacyButton->setActive(false);
  if (connected && policyLoader->BtPrivacyShow == ParentsControl::On && !privacyButton->activeInScene())
    privacyButton->setActive(true);
  if (connected && policyLoader->BtPrivacyShow == ParentsControl::Off && privacyButton->activeInScene())
    privacyButton->setActive(false);
}

void RemoteControlPolicy::ShowPopup() { requestedPopup->setActive(true); }

}  // namespace game
