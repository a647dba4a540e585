#pragma once
// Runs the game binary as a player's shell would, for the command-line tests.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/headless_world.h"

namespace apptest {

struct RunResult {
  int code = -1;       ///< the exit code; -1 when the game did not exit normally
  std::string output;  ///< stdout and stderr together
};

/// Runs a shell command line, stdout and stderr together.
inline RunResult runCommand(const std::string& command) {
  const std::string cmd = command + " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// Runs `env laundry-day args` through the shell (`env` may be empty: VAR=value ... or
/// `env -u VAR`), stdout and stderr together.
inline RunResult runGame(const std::string& args, const std::string& env = "") {
  return runCommand(env + (env.empty() ? "" : " ") + std::string(LD_BIN_DIR) + "/laundry-day " + args);
}

/// A deployment settings file in `dir` whose every server address is a closed loopback port,
/// so a run (which always makes the service object) stays off the network.
inline std::string offlineSettings(const testsupport::TempDir& dir) {
  const std::string file = dir.file("offline-settings.json");
  std::ofstream(file) << R"({"startLineUrl": "http://127.0.0.1:9/start.txt", "endLineUrl": "http://127.0.0.1:9/end.txt",
 "zoneBUrl": "http://127.0.0.1:9/zone-b.xml", "probeUrl": "http://127.0.0.1:9/probe",
 "testAds": {"creativesUrl": "http://127.0.0.1:9/ads/"}})";
  return file;
}

}  // namespace apptest
