#pragma once
// The desktop's log file: every line of the log (engine/log.h), appended to a regular file in
// the player's data folder.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/log.h"

namespace engine::desktop {

/// A log file that grows past this many bytes is renamed to "<file>.1" (replacing the one
/// before) and started afresh, when it is opened and while lines are written: the log keeps
/// about the last 2 MB of lines.
inline constexpr long long kLogFileKeepBytes = 1 << 20;

class LogFile final : public LogSink {
 public:
  /// Opens `path` for appending (a file past the limit is moved aside first). A FIFO or a
  /// device there, or a file that cannot be opened, is refused with one line on the terminal;
  /// the sink then writes nothing.
  explicit LogFile(std::string path);
  void write(std::string_view line) override;

 private:
  void open();

  std::string path_;
  std::ofstream file_;
  std::uintmax_t bytes_ = 0;  ///< the open file's size, counted as lines are written
};

}  // namespace engine::desktop
