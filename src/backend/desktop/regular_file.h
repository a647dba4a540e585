#pragma once
// Files the game opens in the player's data folder (stored settings, the log) must be regular
// files: opening a FIFO blocks until someone opens its other end, and a device is no file to
// keep settings or lines in. These checks never block.
#include <string>

namespace engine::desktop {

/// Opens `path` for reading without blocking, whatever is there. Returns the descriptor of a
/// regular file (close-on-exec), or -1 with *why set: the system's reason, or "not a regular
/// file (a FIFO)" and the like; *absent is set when nothing is there (or a path component is
/// no folder).
int openRegularForReading(const std::string& path, std::string* why, bool* absent);

/// True when `path` names a regular file (symbolic links followed) or nothing at all; else
/// false with *why set ("not a regular file (a FIFO)", or the system's reason).
bool regularOrAbsent(const std::string& path, std::string* why);

/// "a FIFO", "a folder", "a device", ... for a stat mode that is not a regular file.
std::string fileKindOf(unsigned mode);

}  // namespace engine::desktop
