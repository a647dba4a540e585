/*
 * Forks a child that applies numbered changes to a settings file until SIGKILL ends it, and learns
 * through a pipe how far it got. The child reports a number only after that change succeeded, so
 * the last complete number read is the last change known to be done. A separate helper times the
 * changes so that callers can scale the delay.
 */
#include "support/killed_writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "backend/desktop/settings_file.h"
#include "engine/log.h"
#include "support/headless_world.h"

namespace testsupport {

namespace {

/// The child: exits 2 when a change is refused, 3 when its report cannot be written.
[[noreturn]] void runWriter(const std::string& path, std::int64_t from, SettingsChange change, int reportFd) {
  engine::configureLog({.toStderr = false});
  engine::SettingsStore store = engine::desktop::openSettingsFile(path);
  for (std::int64_t k = from;; ++k) {
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // program.
    if (!change(store, k)) ::_exit(2);
    // A kill between the change and its report leaves the file one ahead: 8 may be stored while 7
    // is the last number reported.
    if (::write(reportFd, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) ::_exit(3);
  }
}

}  // namespace

std::chrono::microseconds timePerChange(SettingsChange change, int changes) {
  TempDir scratch;
  engine::SettingsStore probe = engine::desktop::openSettingsFile(scratch.file("settings.json"));
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t k = 1; k <= changes; ++k) change(probe, k);
  // Integer division, so changes must be above zero: 1000 µs over 3 changes gives 333.
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / changes;
}

KilledWriter killWriterAfter(const std::string& path, std::int64_t from, SettingsChange change,
                             std::chrono::microseconds delay) {
  KilledWriter result;
  // Set before the early returns, so a failed start also reads as nothing done: from 5 gives 4.
  result.lastDone = from - 1;
  int report[2];
  if (::pipe(report) != 0) {
    result.problem = "no pipe for the writer's reports";
    return result;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    result.problem = "the writer could not be forked";
    return result;
  }
  if (child == 0) {
    ::close(report[0]);
    runWriter(path, from, change, report[1]);
  }
  ::close(report[1]);
  // The delay runs from the fork, so it also covers the child's opening of the store.
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) result.problem = "the writer could not be waited for";
  // Ends at end of file, which comes only because the child is gone and the parent has closed its
  // own write end.
  for (std::int64_t k = 0; ::read(report[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k);) result.lastDone = k;
  ::close(report[0]);
  result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!result.killed && result.problem.empty())
    result.problem = "the writer stopped by itself, status " + std::to_string(status);
  return result;
}

}  // namespace testsupport
