// A thousand SIGKILLs of a settings writer, each followed by the next run opening the store as
// the game does at start-up: it sees the last change that returned or the one in flight, whole,
// never a file set aside as corrupt and never a temporary left behind. The writer alternates
// a small int change with texts of 1 to 12 KiB, so kills land in short and in multi-page writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "backend/desktop/settings_file.h"
#include "engine/log.h"
#include "support/headless_world.h"
#include "support/killed_writer.h"

namespace {

using engine::SettingsStore;

/// Change k (from 1): odd k sets the int "n" to k, even k sets the text "t" to textFor(k).
std::string textFor(std::int64_t k) {
  const std::size_t length = 1024 * (1 + static_cast<std::size_t>(k / 2 % 12)) + static_cast<std::size_t>(k % 7);
  return std::to_string(k) + ":" + std::string(length, static_cast<char>('a' + k % 26));
}

bool applyChange(SettingsStore& store, std::int64_t k) {
  return k % 2 == 1 ? store.setInt("n", static_cast<int>(k)) : store.setText("t", textFor(k));
}

/// The change a store holds (0 before the first), or -1 when its values do not fit together.
std::int64_t changeHeld(const SettingsStore& store) {
  const std::int64_t n = store.getInt("n", 0);
  const std::string t = store.getText("t", "");
  const std::int64_t m = t.empty() ? 0 : std::stoll(t.substr(0, t.find(':')));
  if (m > 0 && t != textFor(m)) return -1;
  const std::int64_t k = std::max(n, m);
  if (k > 0 && std::min(n, m) != k - 1) return -1;
  if (store.entries().size() != static_cast<std::size_t>((n > 0) + (m > 0))) return -1;
  return k;
}

TEST(SettingsKill, AThousandKillsLoseNothingThatWasWritten) {
  testsupport::TempDir folder;
  const std::string path = folder.file("settings.json");
  engine::configureLog({.toStderr = false});

  const std::chrono::microseconds perWrite = testsupport::timePerChange(applyChange, 12);
  const auto seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delayUs(0, 500 + 6 * perWrite.count());

  constexpr int kKills = 1000;
  std::int64_t held = 0;
  std::int64_t finishedChanges = 0;
  int killsInFlight = 0;  // kills after which the file held the change in flight
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    const testsupport::KilledWriter writer =
        testsupport::killWriterAfter(path, held + 1, applyChange, std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(writer.killed) << writer.problem;
    const std::int64_t lastDone = writer.lastDone;
    finishedChanges += lastDone - held;

    // The next run.
    engine::startLogCapture();
    SettingsStore next = engine::desktop::openSettingsFile(path);
    const std::vector<std::string> log = engine::stopLogCapture();
    ASSERT_TRUE(log.empty()) << log.front();
    const std::int64_t k = changeHeld(next);
    ASSERT_TRUE(k == lastDone || k == lastDone + 1) << "the next run sees change " << k << ", last finished " << lastDone;
    killsInFlight += k == lastDone + 1;
    held = k;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      ASSERT_EQ(entry.path().filename(), "settings.json") << "left behind after the next run opened the store";
  }
  // Kills that never met a write would prove nothing.
  EXPECT_GT(finishedChanges, kKills / 10);
  std::printf("[ info ] %d kills, %lld finished changes, %d kills with the change in flight on disk, ~%lld us per write\n",
              kKills, static_cast<long long>(finishedChanges), killsInFlight, static_cast<long long>(perWrite.count()));
}

}  // namespace
