/*
 * Passes each line to up to three sinks: stderr, a file and a capture in memory. One shared state
 * object holds the sinks together with the mutex that the logging, configuring and capturing
 * functions take before touching them. The two text helpers at the end use none of it.
 */
#include "platform/log.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "platform/regular_file.h"
#include "platform/utf8.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  bool toStderr = true;
  std::ofstream file;
  bool capturing = false;
  std::vector<std::string> captured;
};

// Built on first use, so logging works before `configureLog` has run; lines then go to stderr
// only.
LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void logLine(std::string_view text) {
  // Lines quote downloaded and stored text; the log file must stay valid UTF-8 whatever came.
  const std::string clean = utf8Escaped(text);
  const std::string_view line = clean;
  LogState& s = state();
  // Taken after the escaping, so other threads wait only for the writes.
  std::lock_guard lock(s.mutex);
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    // Flushed line by line, so that lines already logged are not lost in the stream's buffer if
    // the process dies.
    s.file.flush();
  }
  if (s.capturing) s.captured.emplace_back(line);
}

void logEngine(std::string_view text) {
  std::string line = "engine: ";
  line += text;
  logLine(line);
}

void configureLog(const LogOptions& options) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = options.toStderr;
  // Closed first, so that the rename below does not act on a file this process holds open.
  if (s.file.is_open()) s.file.close();
  if (!options.filePath.empty()) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(options.filePath, ec);
    // A missing file sets `ec` and skips the rename. The size must exceed the limit: a file of
    // exactly 1048576 bytes is kept and appended to.
    if (!ec && size > static_cast<std::uintmax_t>(kLogFileKeepBytes))
      std::filesystem::rename(options.filePath, options.filePath + ".1", ec);  // on failure: keep appending
    // A FIFO or a device there would block the start or swallow the lines: regular files only.
    std::string why;
    // Problems are printed directly, because `logLine` would lock the mutex already held here.
    // They appear even when `toStderr` is off.
    if (!regularOrAbsent(options.filePath, &why)) {
      std::fprintf(stderr, "engine: cannot open log file %s: %s\n", options.filePath.c_str(), why.c_str());
    } else {
      s.file.open(options.filePath, std::ios::app);
      if (!s.file) std::fprintf(stderr, "engine: cannot open log file %s\n", options.filePath.c_str());
    }
  }
}

void startLogCapture() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.capturing = true;
  s.captured.clear();
}

std::vector<std::string> stopLogCapture() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.capturing = false;
  return std::move(s.captured);
}

std::vector<std::string> capturedLog() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  // The copy is made while the lock is held, so lines logged meanwhile cannot disturb it.
  return s.captured;
}

std::string boolText(bool value) { return value ? "True" : "False"; }

std::string floatText(float value) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  // `to_chars` writes no terminating zero, so the end pointer gives the length.
  return std::string(buf, res.ptr);
}

}  // namespace engine
