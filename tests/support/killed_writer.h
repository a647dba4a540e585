#pragma once
// What the kill tests of the settings file share: a writer in a child process that opens the
// store at a path and applies change after change, reporting each one that returned, killed
// with SIGKILL after a delay; and the time a change takes here, to scale those delays.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/settings_store.h"

namespace testsupport {

/// Applies change number `k` (from 1) to `store`; false when the store refused it.
using SettingsChange = bool (*)(engine::SettingsStore& store, std::int64_t k);

/// The mean time of one of the changes 1 to `changes` on this machine, made into a fresh
/// scratch store, so that kill delays land before, during and after writes.
std::chrono::microseconds timePerChange(SettingsChange change, int changes);

struct KilledWriter {
  std::int64_t lastDone = 0;  ///< the last change that returned before the kill; `from - 1` if none
  bool killed = false;        ///< false: the writer stopped by itself or could not start (`problem`)
  std::string problem;
};

/// Starts a writer on `path` applying changes `from`, `from + 1`, ... without end, kills it
/// after `delay`, waits for it and reads its reports.
KilledWriter killWriterAfter(const std::string& path, std::int64_t from, SettingsChange change,
                             std::chrono::microseconds delay);

}  // namespace testsupport
