#pragma once
// Reading a replay from the desktop's files (engine/replay.h parses it).
#include <string>

namespace engine::desktop {

/// Reads a replay file: a regular file (a FIFO is never waited for) of at most
/// kMaxReplayBytes. On failure returns false and sets `error` to the reason.
bool readReplayFile(const std::string& file, std::string& text, std::string& error);

}  // namespace engine::desktop
