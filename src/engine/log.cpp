#include "engine/log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "engine/number_text.h"
#include "engine/regular_file.h"
#include "engine/utf8.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  bool toStderr = true;
  bool verbose = false;
  std::string filePath;
  std::ofstream file;
  std::uintmax_t fileBytes = 0;  ///< the open file's size, counted as lines are written
  bool capturing = false;
  std::vector<std::string> captured;
};

LogState& state() {
  static LogState s;
  return s;
}

/// Opens the log file for appending, first moving a file past the limit aside. Mutex held.
void openFile(LogState& s) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(s.filePath, ec);
  if (ec) size = 0;
  if (size > static_cast<std::uintmax_t>(kLogFileKeepBytes)) {
    std::filesystem::rename(s.filePath, s.filePath + ".1", ec);  // on failure: keep appending
    if (!ec) size = 0;
  }
  // A FIFO or a device there would block the start or swallow the lines: regular files only.
  if (std::string why; !regularOrAbsent(s.filePath, &why)) {
    std::fprintf(stderr, "engine: cannot open log file %s: %s\n", s.filePath.c_str(), why.c_str());
    return;
  }
  s.file.open(s.filePath, std::ios::app);
  s.fileBytes = size;
  if (!s.file) std::fprintf(stderr, "engine: cannot open log file %s\n", s.filePath.c_str());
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
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
    s.fileBytes += line.size() + 1;
    if (s.fileBytes > static_cast<std::uintmax_t>(kLogFileKeepBytes)) {
      s.file.close();
      openFile(s);
    }
  }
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
  if (s.file.is_open()) s.file.close();
  s.filePath = options.filePath;
  if (!s.filePath.empty()) openFile(s);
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
  return s.captured;
}

std::string boolText(bool value) { return value ? "True" : "False"; }

std::string floatText(float value) { return shortestText(value); }

}  // namespace engine
