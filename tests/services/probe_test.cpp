// The connectivity probe: what counts as connected, the back-to-back cadence with its 1.5 s
// pause, the device reachability check, and a probe server that never answers.
#include <gtest/gtest.h>

#include "promo/promo_fixture.h"
#include "services/test_connect.h"

namespace {

using game::TestConnect;
using promotest::PromoServer;
using testsupport::NetWorld;

/// A world holding only the probe, pointed at `url`.
std::unique_ptr<NetWorld> probeWorld(const std::string& url) {
  auto w = std::make_unique<NetWorld>();
  w->deployment.set("probeUrl", url);
  w->loadText(R"({"objects": [{"name": "LoadAdsApp", "components": [{"type": "TestConnect"}]}]})");
  return w;
}

TestConnect& probeOf(NetWorld& w) { return w.get<TestConnect>("LoadAdsApp"); }

TEST(Probe, StatusBelow400CountsAsConnected) {
  PromoServer server;
  server.route("/204", "", "text/plain", 204);
  server.route("/200", "<html>welcome</html>", "text/html");
  server.route("/login", "<html>captive portal</html>", "text/html");
  server.raw().Get("/302", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/login"); });
  server.route("/400", "", "text/plain", 400);
  server.route("/404", "", "text/plain", 404);
  server.route("/503", "", "text/plain", 503);
  server.start();
  struct Case {
    const char* path;
    bool connected;
  } cases[] = {{"/204", true}, {"/200", true}, {"/302", true}, {"/400", false}, {"/404", false}, {"/503", false}};
  for (const auto& c : cases) {
    auto w = probeWorld(server.url(c.path));
    auto& probe = probeOf(*w);
    EXPECT_FALSE(probe.Connected);
    w->step();
    EXPECT_TRUE(probe.Tested) << c.path;
    EXPECT_FALSE(probe.Connected) << c.path << ": false until the first probe ends";
    ASSERT_TRUE(w->stepUntil([&] { return w->downloads->inFlight() == 0; })) << c.path;
    EXPECT_EQ(probe.Connected, c.connected) << c.path;
  }
}

TEST(Probe, ProbesRunBackToBackWithAPause) {
  PromoServer server;
  server.route("/probe", "", "text/plain", 204);
  server.start();
  auto w = probeWorld(server.url("/probe"));
  auto& probe = probeOf(*w);
  std::vector<int> idleFrames;  // frames at which a pause had just ended
  for (int f = 1; f <= 600; ++f) {
    w->step();
    EXPECT_LE(w->downloads->inFlight(), 1u);
    if (!probe.Tested) idleFrames.push_back(f);
  }
  // Each cycle: the download (a frame or more), then 90 frames of pause, then one idle frame
  // boundary before the next probe starts.
  ASSERT_GE(idleFrames.size(), 4u);
  for (std::size_t i = 1; i < idleFrames.size(); ++i) EXPECT_GE(idleFrames[i] - idleFrames[i - 1], 91);
  EXPECT_GE(server.hits("/probe"), static_cast<int>(idleFrames.size()));
  EXPECT_LE(server.hits("/probe"), static_cast<int>(idleFrames.size()) + 1);
  EXPECT_TRUE(probe.Connected);
}

TEST(Probe, InternetConnectAsksTheDevice) {
  PromoServer server;
  server.route("/probe", "", "text/plain", 204);
  server.start();
  auto w = probeWorld(server.url("/probe"));
  auto& probe = probeOf(*w);
  ASSERT_TRUE(w->stepUntil([&] { return probe.Connected; }));
  EXPECT_TRUE(probe.InternetConnect());
  EXPECT_TRUE(probe.Connected);
  w->device.reachable = false;
  EXPECT_FALSE(probe.InternetConnect());
  EXPECT_FALSE(probe.Connected);
  // Clearing does not stop the probe: the next answer sets it again.
  ASSERT_TRUE(w->stepUntil([&] { return probe.Connected; }, 300));
}

TEST(Probe, ServerThatNeverAnswersHoldsOneProbeAndNoDescriptors) {
  promotest::SilentListener silent;
  auto w = probeWorld(silent.url("/probe"));
  w->deployment.set("downloads", {{"connectTimeoutMs", 200}, {"totalTimeoutMs", 250}});
  w->applyDownloadSettings();
  auto& probe = probeOf(*w);
  auto runProbes = [&](int n) {
    int ended = 0;
    bool wasProbing = false;
    for (int f = 0; f < 100000 && ended < n; ++f) {
      w->step();
      EXPECT_LE(w->downloads->inFlight(), 1u);
      bool probing = w->downloads->inFlight() == 1;
      if (wasProbing && !probing) ++ended;
      wasProbing = probing;
    }
    return ended;
  };
  EXPECT_EQ(runProbes(2), 2);
  EXPECT_FALSE(probe.Connected);
  EXPECT_TRUE(w->loggedPart("engine: download " + silent.url("/probe") + " failed"));
  const int before = testsupport::openFdCount();
  EXPECT_EQ(runProbes(12), 12);
  EXPECT_LE(testsupport::openFdCount(), before + 2);
  EXPECT_FALSE(probe.Connected);
}

}  // namespace
