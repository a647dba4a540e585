#include "consent/privacy.h"

#include "engine/settings_store.h"

namespace game {

// ---- PrivacyManager ----

void PrivacyManager::describe(engine::Describe<PrivacyManager>& d) {
  d.field("popPrivacy", &PrivacyManager::popPrivacy);
  d.field("framePrivacy", &PrivacyManager::framePrivacy);
  d.op("TriggerButtons", &PrivacyManager::TriggerButtons);
}

void PrivacyManager::onFirstFrame() {
  const bool dismissed = world().settings().getInt("PrivacyFrame", 0) == 1;
  framePrivacy->setActive(!dismissed);
}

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
  d.state("RemoteCtrl", &RemoteControlPolicy::RemoteCtrl);
  d.state("TestConnect", &RemoteControlPolicy::TestConnect);
  d.field("BtPrivacy", &RemoteControlPolicy::BtPrivacy);
  d.field("PopUpPolicy_destroy", &RemoteControlPolicy::PopUpPolicy_destroy);
  d.field("PopUpPolicy2_dontDestroy", &RemoteControlPolicy::PopUpPolicy2_dontDestroy);
  d.op("ShowPopup", &RemoteControlPolicy::ShowPopup);
}

void RemoteControlPolicy::onCreated() {
  if (Object* service = world().find("LoadAdsApp").get()) {
    RemoteCtrl = service->get<LoadRemotePolicy>();
    TestConnect = service->get<game::TestConnect>();
  }
  const bool showButton = RemoteCtrl->BtPrivacyShow != ParentsControl::Off;
  BtPrivacy->setActive(showButton);
  if (PopUpPolicy_destroy) PopUpPolicy_destroy->setActive(RemoteCtrl->PolicyShow != PolicyControl::Off);
}

void RemoteControlPolicy::onFrame() {
  if (!world().device().networkReachable()) TestConnect->Connected = false;
  const bool connected = TestConnect->Connected;
  if (!connected && BtPrivacy->activeInScene()) BtPrivacy->setActive(false);
  if (connected && RemoteCtrl->BtPrivacyShow == ParentsControl::On && !BtPrivacy->activeInScene())
    BtPrivacy->setActive(true);
  if (connected && RemoteCtrl->BtPrivacyShow == ParentsControl::Off && BtPrivacy->activeInScene())
    BtPrivacy->setActive(false);
}

void RemoteControlPolicy::ShowPopup() { PopUpPolicy2_dontDestroy->setActive(true); }

}  // namespace game
