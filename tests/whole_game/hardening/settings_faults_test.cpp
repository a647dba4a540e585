// The settings store under failing system calls: a small writer program (open the store, set
// one int, exit) runs under strace, which makes one chosen call fail. A first clean run lists
// every call the writer makes on the settings folder; then each of those calls fails in turn,
// with each error the call can give on a full, broken or refusing disk.
//
// After every run: nothing that was stored before is lost, the file is whole (a fresh store
// opens it without a diagnostic), no temporary is left, and the writer either reports success
// with the new value on disk or reports failure with exactly one diagnostic line and the old
// value on disk. The one failure that comes after the new file is in place (syncing the folder)
// says so and leaves the new value. A fault in the store's own writing steps is never reported
// as success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "backend/desktop/settings_file.h"
#include "support/headless_world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/// Runs argv[0] (searched on PATH) with stdout and stderr to files; the exit code, or -1 when it
/// could not start, or 128 + signal.
int run(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool haveStrace() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((std::string(dir) + "/strace").c_str(), X_OK) == 0) return true;
  return false;
}

const std::string kOld = R"({"format": 1, "ints": {"volume": 3}, "texts": {"keep": "the old text"}})";

/// The errors each call is made to fail with.
const std::map<std::string, std::vector<std::string>> kErrors = {
    {"openat", {"ENOSPC", "EACCES", "EIO", "EMFILE"}},
    {"read", {"EIO"}},
    {"write", {"ENOSPC", "EIO", "EDQUOT"}},
    {"fsync", {"EIO", "ENOSPC"}},
    {"close", {"EIO"}},
    {"rename", {"EIO", "ENOSPC", "EACCES"}},
};

/// One call of the writer on the settings folder, as strace shows it (temporary names cleared of
/// the process id, so two runs compare equal).
struct Call {
  std::string name;
  int occurrence = 0;  ///< among all calls of that name, from 1
  std::string shown;
};

std::string normalised(const std::string& line) {
  static const std::regex tempName(R"(\.tmp-[0-9]+-[0-9]+)");
  std::string s = std::regex_replace(line, tempName, ".tmp-P-N");
  s = s.substr(0, s.find(" = "));
  // A read's buffer shows what came in (or, failed, an address): the descriptor names the call.
  if (s.rfind("read(", 0) == 0 || s.rfind("write(", 0) == 0) s = s.substr(0, s.find(", ")) + ", ...)";
  return s;
}

class SettingsFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
    // A sanitized writer cannot check for leaks under a tracer; it has nothing to leak anyway.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    path = folder.file("settings.json");
    trace = scratch.file("trace");
    out = scratch.file("out");
    err = scratch.file("err");
  }

  void resetFile() {
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove(entry.path());
    std::ofstream(path) << kOld;
  }

  std::vector<std::string> strace(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"strace", "-qq", "-y", "-o", trace};
    args.insert(args.end(), options.begin(), options.end());
    for (const char* a : {"--", LD_SETTINGS_WRITER}) args.emplace_back(a);
    args.insert(args.end(), {path, "volume", "9"});
    return args;
  }

  testsupport::TempDir folder, scratch;
  std::string path, trace, out, err;
};

TEST_F(SettingsFaults, EveryFailingCallKeepsWhatWasStored) {
  // The clean run: every call of the kinds above, numbered per name.
  resetFile();
  std::string names;
  for (const auto& [name, errors] : kErrors) names += (names.empty() ? "" : ",") + name;
  const int clean = run(strace({"-e", "trace=" + names}), out, err);
  if (clean != 0 && readAll(err).find("ptrace") != std::string::npos) GTEST_SKIP() << "tracing is not permitted here";
  ASSERT_EQ(clean, 0) << readAll(err);
  std::vector<Call> calls;
  std::map<std::string, int> seen;
  for (const auto& line : linesOf(readAll(trace))) {
    const std::string name = line.substr(0, line.find('('));
    if (!kErrors.count(name)) continue;
    const int occurrence = ++seen[name];
    if (line.find(folder.path()) != std::string::npos) calls.push_back({name, occurrence, normalised(line)});
  }
  ASSERT_GE(calls.size(), 10u) << "the clean run shows too few calls on the settings folder:\n" << readAll(trace);

  int faults = 0;
  engine::configureLog({.toStderr = false});
  for (const Call& call : calls) {
    for (const std::string& error : kErrors.at(call.name)) {
      SCOPED_TRACE(call.shown + " fails with " + error);
      // Start-up work before main() may make a few calls more or fewer from run to run (the
      // sanitizer's runtime reads /proc/self/maps in as many reads as the map's size takes):
      // run again until the fault meets the call it was meant for, aiming the next try at
      // where the call fell in the run that missed it.
      int code = 0;
      std::string injected;
      int when = call.occurrence;
      for (int attempt = 0; attempt < 12 && injected != call.shown; ++attempt) {
        resetFile();
        code = run(strace({"-e", "trace=" + call.name, "-e",
                           "inject=" + call.name + ":error=" + error + ":when=" + std::to_string(when)}),
                   out, err);
        injected.clear();
        int nth = 0, fellAt = 0;
        for (const auto& line : linesOf(readAll(trace))) {
          if (line.find("(INJECTED)") != std::string::npos) injected = normalised(line);
          if (line.rfind(call.name + "(", 0) != 0) continue;
          ++nth;
          if (!fellAt && normalised(line) == call.shown) fellAt = nth;
        }
        when = fellAt ? fellAt : call.occurrence;
      }
      ASSERT_EQ(injected, call.shown) << "the fault never met its call";
      ++faults;

      const std::vector<std::string> diagnostics = linesOf(readAll(err));
      ASSERT_TRUE(code == 0 || code == 1) << "the writer ended with " << code << ":\n" << readAll(err);
      for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "settings.json") << "left behind";

      engine::startLogCapture();
      engine::SettingsStore reopened = engine::desktop::openSettingsFile(path);
      const std::vector<std::string> reopenLog = engine::stopLogCapture();
      EXPECT_TRUE(reopenLog.empty()) << "the next run finds a broken file: " << reopenLog.front();
      EXPECT_EQ(reopened.getText("keep", "(lost)"), "the old text");
      EXPECT_EQ(reopened.entries().size(), 2u);

      std::printf("[ fault ] %-70.70s %-6s -> %s, volume %d%s%s\n", call.shown.c_str(), error.c_str(),
                  code == 0 ? "written" : "failed", reopened.getInt("volume", 0), diagnostics.empty() ? "" : ": ",
                  diagnostics.empty() ? "" : diagnostics[0].substr(0, 110).c_str());
      // The store's own steps: the temporary, the rename, and syncing the folder after it (the
      // folder opened without O_NONBLOCK: that one is the start-up scan for stale temporaries).
      const bool ownStep =
          call.shown.find(".tmp-") != std::string::npos || call.name == "rename" ||
          (call.name == "fsync" && call.shown == "fsync(3<" + folder.path() + ">)") ||
          (call.name == "openat" && call.shown.find("\"" + folder.path() + "\", O_RDONLY|O_CLOEXEC|O_DIRECTORY") != std::string::npos);
      if (code == 0) {
        EXPECT_FALSE(ownStep) << "a failed writing step was reported as success";
        EXPECT_EQ(reopened.getInt("volume", 0), 9);
        EXPECT_TRUE(diagnostics.empty()) << diagnostics.front();
        continue;
      }
      ASSERT_EQ(diagnostics.size(), 1u) << readAll(err);
      EXPECT_EQ(diagnostics[0].rfind("engine: settings: ", 0), 0u) << diagnostics[0];
      const bool afterRename = diagnostics[0].find("cannot sync its folder") != std::string::npos;
      EXPECT_EQ(reopened.getInt("volume", 0), afterRename ? 9 : 3) << diagnostics[0];
    }
  }
  std::printf("[ info ] %zu calls on the settings folder, %d faults injected\n", calls.size(), faults);
}

}  // namespace
