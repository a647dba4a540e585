// The whole chain against the maker's sample server (build/bin/promo-server) over HTTPS with
// its certificate as the deployment's caFile: both lines, all three zones, both full-screen
// pictures and the probe.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "promo/load_remote_policy.h"
#include "promo/load_xml_image.h"
#include "promo_fixture.h"
#include "support/headless_world.h"

// POSIX leaves it to the program to declare this; it hands the test's own environment to the
// child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using game::AppInAppGetter;

/// The sample server as a child process on a free port; stopped at destruction.
class SampleServer {
 public:
  // Starts the child and blocks until it has written its port. Port 0 asks the system for a free
  // one, so parallel runs do not collide. On failure or after 30 s port() stays 0, which the test
  // checks first.
  explicit SampleServer(const std::string& folder) {
    portFile_ = folder + "/port";
    certFile_ = folder + "/cert.pem";
    std::string bin = std::string(LD_BIN_DIR) + "/promo-server";
    std::vector<std::string> args = {bin, "--port", "0", "--port-file", portFile_, "--https", "--cert-out", certFile_};
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must stay unchanged and alive until the
    // spawn call returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns an error number and may leave pid_ undefined on failure. Setting it to 0
    // skips the wait below and the signal in the destructor.
    if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // A bound against hanging, not a speed check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid_ && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(portFile_);
      std::stringstream ss;
      ss << in.rdbuf();
      // The newline shows that the number is complete. Without this check a half-written "48" of
      // "48123" would be taken as the port. A file that does not exist yet simply reads as empty
      // text.
      if (ss.str().find('\n') != std::string::npos) {
        port_ = std::stoi(ss.str());
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~SampleServer() {
    // The test for a positive pid matters, as kill(0, ...) would signal the test's whole process
    // group. waitpid() then collects the child, so none is left behind.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  const std::string& certFile() const { return certFile_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::string portFile_, certFile_;
};

TEST(SampleServer, FillsEverythingOverHttps) {
  // Declared before the server, so the folder object outlives the child that writes into it.
  testsupport::TempDir dir;
  SampleServer server(dir.path());
  ASSERT_GT(server.port(), 0) << "promo-server did not start";
  testsupport::NetWorld w;
  w.deployment.set("startLineUrl", server.url("/config/start.txt"));
  w.deployment.set("endLineUrl", server.url("/config/end.txt"));
  w.deployment.set("zoneBUrl", server.url("/config/zone-b.xml"));
  w.deployment.set("probeUrl", server.url("/probe"));
  w.deployment.set("caFile", server.certFile());
  w.deployment.set("allowHttp", false);
  // Comes after the certificate and HTTP settings and before the scene loads, so that the first
  // downloads already use them.
  w.applyDownloadSettings();
  w.loadText(promotest::serviceScene());
  auto& xml = w.get<game::LoadXmlImage>("LoadAdsApp");
  const AppInAppGetter& catalogue = AppInAppGetter::of(w.world());
  // Waits for results of the end line and for the fourth zone B slot; the size check keeps
  // games[3] in range.
  ASSERT_TRUE(w.stepUntil([&] {
    return !xml.secondPicture.empty() && catalogue.GetGame_ZoneACEnd() && catalogue.zoneB.games.size() == 4 &&
           catalogue.zoneB.games[3];
  }, 900));
  auto& policy = w.get<game::LoadRemotePolicy>("LoadAdsApp");
  // Of the five policy values only this one differs from its default. The other four would read
  // the same had the line never arrived.
  EXPECT_EQ(policy.BtPrivacyShow, game::LoadRemotePolicy::ParentsControl::On);
  EXPECT_EQ(policy.PolicyShow, game::LoadRemotePolicy::PolicyControl::On);
  EXPECT_EQ(policy.caseToUse, 2);
  EXPECT_EQ(policy.loadTime, 5);
  EXPECT_EQ(policy.showTime, 2);
  EXPECT_EQ(catalogue.GetGame_ZoneAC()->link,
            "com.kitestudio.bubbletub,com.kitestudio.puddlepip,com.kitestudio.sockparty,com.kitestudio.starrysnooze");
  EXPECT_EQ(catalogue.GetGame_ZoneAC()->imgShow.imageWidth, 512);
  EXPECT_EQ(catalogue.GetGame_ZoneACEnd()->link,
            "com.kitestudio.breezykites,com.kitestudio.muddypaws,com.kitestudio.buttonbakery,com.kitestudio.moonboats");
  EXPECT_EQ(xml.firstStoreId, "com.kitestudio.puddlepip");
  EXPECT_EQ(xml.firstPicture.imageWidth, 1000);
  EXPECT_EQ(xml.firstPicture.imageHeight, 600);
  EXPECT_EQ(xml.secondStoreId, "com.kitestudio.breezykites");
  const char* zoneB[] = {"com.kitestudio.sproutpatch", "com.kitestudio.teatimeowls", "com.kitestudio.rainyrobot",
                         "com.kitestudio.pebblesnail"};
  // Compared slot by slot, so the order of the games counts and not just their presence.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(catalogue.zoneB.games[i]->link, zoneB[i]);
    EXPECT_EQ(catalogue.zoneB.games[i]->imgShow.region.w, 256);
  }
  EXPECT_TRUE(w.get<game::TestConnect>("LoadAdsApp").Connected);
  // The engine's download errors contain this word, so one failed request is enough to fail the
  // test.
  EXPECT_FALSE(w.loggedPart("failed"));
}

}  // namespace
