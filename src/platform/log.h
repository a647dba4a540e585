#pragma once
// The diagnostic log: plain text lines. The game's own lines are written exactly as the
// behaviours give them; the engine's diagnostics start with "engine: ".
// Lines go to stderr (unless silenced), to an optional log file, and to an optional capture
// that tests read back. Thread-safe: the ad provider may log from its own thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes one line (without its line end) to every sink.
void logLine(std::string_view line);

/// Writes "engine: " + text.
void logEngine(std::string_view text);

struct LogOptions {
  bool toStderr = true;
  std::string filePath;  ///< empty: no log file
};

/// A log file that has grown past this many bytes is renamed to "<file>.1" (replacing the
/// one before) when the log is configured: the log keeps about the last 2 MB of lines.
inline constexpr long long kLogFileKeepBytes = 1 << 20;

/// Reconfigures the sinks; the capture is kept. The file is appended to.
void configureLog(const LogOptions& options);

/// Starts capturing lines in memory (tests). Clears earlier captured lines.
void startLogCapture();
/// Stops capturing and returns what was captured.
std::vector<std::string> stopLogCapture();
/// The lines captured so far (capture keeps running).
std::vector<std::string> capturedLog();

/// Default text form of values, as the game's log lines quote them.
std::string boolText(bool value);   ///< "True" / "False"
std::string floatText(float value); ///< shortest round-trip form: 0.4f -> "0.4", 5.0f -> "5"

}  // namespace engine
