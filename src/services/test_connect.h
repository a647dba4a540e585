#pragma once
// The connectivity probe of the service object "LoadAdsApp". Other behaviours read
// `Connected` through the object named "LoadAdsApp".
#include "engine/world.h"

namespace game {

/// Keeps `Connected` current by downloading the deployment's probe address ("probeUrl") back
/// to back: one download, its completion, a pause of 1.5 s of game time, the next download.
/// An error (connection failure, a download bound hit, HTTP status 400 or above) means not
/// connected; any other answer means connected. At most one probe is in flight.
class TestConnect : public engine::Behaviour {
  LD_BEHAVIOUR(TestConnect)
 public:
  /// The last probe succeeded; also cleared by readers that find the device without network.
  bool Connected = false;
  /// A probe is running or its pause has not ended; no new probe starts meanwhile.
  bool Tested = false;

  /// Whether the device has any network path. Without one, clears `Connected` and returns
  /// false; with one, returns true and leaves `Connected` alone.
  bool InternetConnect();

  void onFrame() override;
  /// Starts one probe (an awaited download, step "checkInternetConnection").
  void checkInternetConnection();
  /// Ends the pause after a probe, so the next frame starts the next one.
  void ActiveTest();
};

}  // namespace game
