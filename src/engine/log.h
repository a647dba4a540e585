#pragma once
// The diagnostic log: plain text lines. The game's own lines are written exactly as the
// behaviours give them; the engine's diagnostics start with "engine: ".
// Every line goes to the platform's log sink (the desktop's log file, when there is one) and
// to the capture that tests read back. The terminal (stderr) gets the warnings (logEngine) only, unless it is verbose: the
// game's own lines and the engine's notes are many (one a frame while a piece waits) and
// tell a player nothing. Thread-safe: the ad provider may log from its own thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes one line (without its line end): the game's own lines, exactly as given. The
/// terminal shows it only when verbose.
void logLine(std::string_view line);

/// Writes "engine: " + text, a warning or an error: the terminal shows it too.
void logEngine(std::string_view text);

/// Writes "engine: " + text, a note of what happens (the window opened, a link opened): the
/// terminal shows it only when verbose.
void logEngineNote(std::string_view text);

/// Where every line goes besides the terminal and the capture (the desktop's log file).
/// write() is called with the log's lock held, one line at a time, from any thread.
class LogSink {
 public:
  virtual ~LogSink() = default;
  /// One line, valid UTF-8, without its line end.
  virtual void write(std::string_view line) = 0;
};

struct LogOptions {
  bool toStderr = true;   ///< warnings go to the terminal
  bool verbose = false;   ///< with toStderr: every line goes to the terminal
  std::shared_ptr<LogSink> sink;  ///< null: none
};

/// Reconfigures where lines go; the capture is kept.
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
