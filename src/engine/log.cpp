/*
 * Sends each line to up to three places: stderr, a sink and an in-memory capture. The public log
 * functions all end in write(), and one mutex guards the settings and the captured lines they
 * share.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>

#include "engine/number_text.h"
#include "engine/utf8.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  bool toStderr = true;
  bool verbose = false;
  std::shared_ptr<LogSink> sink;
  bool capturing = false;
  std::vector<std::string> captured;
};

// Built on first use, so logging works even while other static objects are being constructed.
LogState& state() {
  static LogState s;
  return s;
}

enum class Kind { Game, Warning, Note };

void write(std::string_view text, Kind kind) {
  // Lines quote downloaded and stored text; the log file must stay valid UTF-8 whatever came.
  const std::string clean = utf8Escaped(text);
  const std::string_view line = clean;
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.toStderr && (s.verbose || kind == Kind::Warning)) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  // The mutex is not recursive, so a sink must not log from inside its write().
  if (s.sink) s.sink->write(line);
  if (s.capturing) s.captured.emplace_back(line);
}

}  // namespace

void logLine(std::string_view line) { write(line, Kind::Game); }

void logEngine(std::string_view text) {
  std::string line = "engine: ";
  line += text;
  write(line, Kind::Warning);
}

void logEngineNote(std::string_view text) {
  std::string line = "engine: ";
  line += text;
  write(line, Kind::Note);
}

void configureLog(const LogOptions& options) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = options.toStderr;
  s.verbose = options.verbose;
  s.sink = options.sink;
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
  // The lines are moved out before the lock is released. startLogCapture() clears whatever the
  // move leaves behind.
  return std::move(s.captured);
}

std::vector<std::string> capturedLog() {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  return s.captured;
}

std::string boolText(bool value) { return value ? "True" : "False"; }

std::string floatText(float value) { return shortestText(value); }

}  // namespace engine
