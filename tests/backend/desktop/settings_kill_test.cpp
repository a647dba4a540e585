// A writer killed at any moment leaves a whole file holding either the last finished change or
// the one in flight. The test process forks itself: the child keeps changing settings and reports
// each change that returned, the parent SIGKILLs it after a random short delay and checks the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>

#include "support/killed_writer.h"
#include "temp_folder.h"

namespace {

using engine::SettingsStore;
using settings_test::readFile;
using settings_test::TempFolder;

/// Change number k: odd k sets "n" to k, even k sets "t" to textFor(k) (a few KiB, so the write
/// spans more than one page).
std::string textFor(std::int64_t k) {
  return std::to_string(k) + ":" + std::string(3000 + static_cast<std::size_t>(k % 1000), static_cast<char>('a' + k % 26));
}

bool applyChange(SettingsStore& store, std::int64_t k) {
  return k % 2 == 1 ? store.setInt("n", static_cast<int>(k)) : store.setText("t", textFor(k));
}

/// The change number the file holds (0: no change yet), or a description of what is wrong.
struct FileState {
  std::int64_t k = -1;
  std::string problem;
};

FileState readState(const std::string& path) try {
  const std::string bytes = readFile(path);
  const auto doc = nlohmann::json::parse(bytes, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {-1, "does not parse: " + bytes.substr(0, 80)};
  const auto& ints = doc.at("ints");
  const auto& texts = doc.at("texts");
  const std::int64_t n = ints.contains("n") ? ints["n"].get<std::int64_t>() : 0;
  std::int64_t m = 0;
  if (texts.contains("t")) {
    const std::string t = texts["t"].get<std::string>();
    m = std::stoll(t.substr(0, t.find(':')));
    if (t != textFor(m)) return {-1, "text of change " + std::to_string(m) + " is damaged"};
  }
  if (ints.size() + texts.size() != static_cast<std::size_t>((n > 0) + (m > 0))) return {-1, "unexpected keys"};
  const std::int64_t k = std::max(n, m);
  if (k > 0 && std::min(n, m) != k - 1) return {-1, "n=" + std::to_string(n) + " and t=" + std::to_string(m) + " do not belong together"};
  return {k, ""};
} catch (const std::exception& e) {
  return {-1, std::string("wrong shape: ") + e.what()};
}

TEST(SettingsStoreKill, FileIsWholeAfterEveryKill) {
  TempFolder folder;
  const std::string path = folder.file("settings.json");

  const std::chrono::microseconds perWrite = testsupport::timePerChange(applyChange, 6);
  const auto seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delayUs(0, 300 + 4 * perWrite.count());

  constexpr int kRounds = 250;
  std::int64_t held = 0;  // the change the file holds
  std::int64_t reportedChanges = 0;
  int roundsWithTemporary = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const testsupport::KilledWriter writer =
        testsupport::killWriterAfter(path, held + 1, applyChange, std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(writer.killed) << writer.problem;
    const std::int64_t lastDone = writer.lastDone;
    reportedChanges += lastDone - held;

    int temporaries = 0;
    for (const auto& name : folder.names()) {
      if (name == "settings.json") continue;
      ASSERT_EQ(name.rfind("settings.json.tmp-", 0), 0u) << "unexpected file " << name;
      ++temporaries;
    }
    ASSERT_LE(temporaries, 1) << "stale temporaries pile up";
    roundsWithTemporary += temporaries;

    if (lastDone == 0 && ::access(path.c_str(), F_OK) != 0) continue;  // killed before the first write
    const FileState state = readState(path);
    ASSERT_EQ(state.problem, "");
    ASSERT_TRUE(state.k == lastDone || state.k == lastDone + 1)
        << "file holds change " << state.k << ", last finished change " << lastDone;
    held = state.k;
  }
  // A run where the writer never got to write would prove nothing.
  EXPECT_GT(reportedChanges, 0);
  std::printf("[ info ] %d kills, %lld finished changes, %d kills left a temporary, ~%lld us per write\n", kRounds,
              static_cast<long long>(reportedChanges), roundsWithTemporary, static_cast<long long>(perWrite.count()));
}

}  // namespace
