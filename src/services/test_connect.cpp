/*
 * Repeats a connectivity probe for as long as frames run: a frame that finds Tested clear sets it
 * and starts a download, whose completion records the outcome and schedules the call that clears
 * it.
 */
#include "services/test_connect.h"

#include "engine/deployment.h"
#include "engine/downloads.h"

namespace game {

void TestConnect::describe(engine::Describe<TestConnect>& d) {
  d.field("Connected", &TestConnect::Connected);
  d.field("Tested", &TestConnect::Tested);
  d.op("checkInternetConnection", &TestConnect::checkInternetConnection);
  d.op("ActiveTest", &TestConnect::ActiveTest);
}

bool TestConnect::InternetConnect() {
  if (world().device().networkReachable()) return true;
  Connected = false;
  return false;
}

void TestConnect::onFrame() {
  if (Tested) return;
  Tested = true;
  checkInternetConnection();
}

void TestConnect::checkInternetConnection() {
  // Only the outcome counts; the body is dropped with the result.
  downloadText(world().deployment().text("probeUrl"), "checkInternetConnection", [this](const engine::DownloadResult& r) {
    Connected = r.ok;
    // Scheduled after a failure too, so a failed probe does not end the cycle.
    after(1.5f, "ActiveTest", [this] { ActiveTest(); });
  });
}

void TestConnect::ActiveTest() { Tested = false; }

}  // namespace game
