#pragma once
// The two remote configuration lines of the service object "LoadAdsApp": the start line sets
// the loading-screen pacing and the privacy switches and names the zone AC promotion and the
// first full-screen promotion; the end line, fetched 3 s later, names zone AC-end and the
// second full-screen promotion.
//
// Wire format: "|"-separated key=value fields read by position; a value is the text between
// the field's first and second "=". Start line: 0 privacy button ("on" -> On), 1 policy popup
// ("on" -> On), 2 caseToUse, 3 loadTime, 4 showTime, 5 zone AC identifiers, 6 zone AC picture
// address, 7 first full-screen identifier, 8 its picture address. End line: 0 zone AC-end
// identifiers, 1 its picture address, 2 second full-screen identifier, 3 its picture address.
// A short or malformed line stops where the fault is met; earlier steps stay.
#include <string>

#include "engine/world.h"

namespace game {

class LoadRemotePolicy : public engine::Behaviour {
  LD_BEHAVIOUR(LoadRemotePolicy)
 public:
  enum class ParentsControl : int { Off = 0, On = 1 };
  enum class PolicyControl : int { Off = 0, On = 1 };

  std::string LinkServer;        ///< address of the start line
  std::string LinkServerForEnd;  ///< address of the end line
  int loadTime = 5;              ///< seconds of the loading screen
  int showTime = 2;              ///< second from which the loading screen may show its advert
  int caseToUse = 2;             ///< which loading-screen behaviour runs (1, 2 or 3)
  ParentsControl BtPrivacyShow = ParentsControl::Off;
  PolicyControl PolicyShow = PolicyControl::On;

  void onCreated() override;
  void onFirstFrame() override;

  /// Downloads the start line (step "WaitForRequestData") and applies it when it arrives.
  void RequestFromServer();
  /// Downloads the end line (step "WaitForRequestData2") and applies it when it arrives.
  void RequestFromServer2();
  /// The timed call 3 s after the first frame: cancels this behaviour's timed calls, requests
  /// the end line, logs "DOWNLOAD END".
  void delayEndDownload();
  /// Applies a start line.
  void ParseDataServer(std::string data);
  /// Applies an end line; changes no field of this behaviour.
  void ParseDataServerEnd(std::string data);
};

}  // namespace game
