// A thousand SIGKILLs of a settings writer, each followed by the next run opening the store as
// the game does at start-up: it sees the last change that returned or the one in flight, whole,
// never a file set aside as corrupt and never a temporary left behind. The writer alternates
// a small int change with texts of 1 to 12 KiB, so kills land in short and in multi-page writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/log.h"
#include "backend/desktop/settings_file.h"
#include "support/headless_world.h"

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

[[noreturn]] void runWriter(const std::string& path, std::int64_t from, int reportFd) {
  engine::configureLog({.toStderr = false});
  SettingsStore store = engine::desktop::openSettingsFile(path);
  for (std::int64_t k = from;; ++k) {
    if (!applyChange(store, k)) ::_exit(2);
    if (::write(reportFd, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) ::_exit(3);
  }
}

TEST(SettingsKill, AThousandKillsLoseNothingThatWasWritten) {
  testsupport::TempDir folder;
  const std::string path = folder.file("settings.json");
  engine::configureLog({.toStderr = false});

  // Delays scaled to this machine's write time, so kills land before, during and after writes.
  std::chrono::microseconds perWrite{};
  {
    testsupport::TempDir scratch;
    SettingsStore probe = engine::desktop::openSettingsFile(scratch.file("settings.json"));
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t k = 1; k <= 12; ++k) ASSERT_TRUE(applyChange(probe, k));
    perWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 12;
  }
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
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      runWriter(path, held + 1, report[1]);
    }
    ::close(report[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself, status " << status;
    std::int64_t lastDone = held;
    for (std::int64_t k = 0; ::read(report[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k);) lastDone = k;
    ::close(report[0]);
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
