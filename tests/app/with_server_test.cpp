// scripts/with-server runs a command with the sample server of the same build as the game
// binary it is given, whatever the build folder is called.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/headless_world.h"

namespace fs = std::filesystem;

namespace {

void writeScript(const std::string& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

TEST(WithServer, TakesThePromoServerBesideTheGameItRuns) {
  testsupport::TempDir dir;
  const std::string bin = dir.file("other-build/bin");
  fs::create_directories(bin);
  // The build's sample server notes that it was the one started, then serves as usual.
  writeScript(bin + "/promo-server",
              "echo started > " + dir.file("marker") + "\nexec " + LD_BIN_DIR + "/promo-server \"$@\"\n");
  // The "game" shows the settings it was handed.
  writeScript(bin + "/laundry-day", "cat \"$2\"\n");
  std::string cmd = std::string(LD_SOURCE_DIR) + "/scripts/with-server " + bin + "/laundry-day --settings @SETTINGS@ 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_TRUE(fs::exists(dir.file("marker"))) << out;
  EXPECT_NE(out.find("\"probeUrl\": \"http://127.0.0.1:"), std::string::npos) << out;
}
