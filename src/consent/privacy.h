#pragma once
// The privacy screens: the privacy frame that stays dismissed across runs, the privacy popup,
// and the privacy button that follows the remote switch and the connectivity probe.
#include "engine/world.h"
#include "promo/load_remote_policy.h"
#include "services/test_connect.h"

namespace game {

using engine::Behaviour;
using engine::Object;
using engine::Ref;

/// The privacy frame (hidden for good once dismissed: stored "PrivacyFrame" = 1) and the
/// privacy popup, driven by the interface's controls through TriggerButtons.
class PrivacyManager : public Behaviour {
  LD_BEHAVIOUR(PrivacyManager)
 public:
  Ref<Object> popPrivacy;
  Ref<Object> framePrivacy;
  void onFirstFrame() override;
  /// The privacy frame has not been dismissed for good: each scene start shows it.
  static bool frameShown(const engine::SettingsStore& settings);
  /// 0: open the popup; 1: dismiss the frame for good; 2: close the popup; other: nothing.
  void TriggerButtons(int but);
};

/// Shows the privacy button exactly while the last probe of "LoadAdsApp" succeeded and the
/// start line's privacy switch is On (checked every frame; a device without network hides it
/// at once), and decides the scene-start policy popup once, from the policy switch.
class RemoteControlPolicy : public Behaviour {
  LD_BEHAVIOUR(RemoteControlPolicy)
 public:
  Ref<game::LoadRemotePolicy> policyLoader;
  Ref<game::TestConnect> probe;
  Ref<Object> privacyButton;
  Ref<Object> startPopup;      ///< shown at the scene's start unless the policy switch is Off; may be empty
  Ref<Object> requestedPopup;  ///< opened by ShowPopup
  void onCreated() override;
  void onFrame() override;
  /// Opens the policy popup shown on request.
  void ShowPopup();
};

}  // namespace game
