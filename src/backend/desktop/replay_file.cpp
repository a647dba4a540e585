/*
 * Loads a whole replay into memory in chunks, with a size cap, and reports each failure as a text
 * for the caller.
 */
#include "backend/desktop/replay_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backend/desktop/regular_file.h"
#include "engine/replay.h"

namespace engine::desktop {

bool readReplayFile(const std::string& file, std::string& text, std::string& error) {
  std::string why;
  bool absent = false;
  const int fd = openRegularForReading(file, &why, &absent);
  if (fd < 0) {
    error = "cannot read: " + why;
    return false;
  }
  text.clear();
  char buffer[16384];
  // A file of exactly kMaxReplayBytes passes: the loop runs once more and read returns 0. A bigger
  // one ends the loop as soon as the cap is crossed, so the rest is never read.
  while (text.size() <= kMaxReplayBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (text.size() > kMaxReplayBytes) {
    text.clear();
    error = "larger than " + std::to_string(kMaxReplayBytes / 1024) + " KiB; a replay is a few KiB";
    return false;
  }
  return true;
}

}  // namespace engine::desktop
