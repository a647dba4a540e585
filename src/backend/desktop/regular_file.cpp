/*
 * Tells regular files from everything else, so that callers do not block on a FIFO or read from a
 * device. openRegularForReading opens first and then checks the descriptor, while regularOrAbsent
 * checks the path without opening it. Both put the reason for a refusal in *why, worded by
 * fileKindOf or by the system.
 */
#include "backend/desktop/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::desktop {

std::string fileKindOf(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a plain file";
}

int openRegularForReading(const std::string& path, std::string* why, bool* absent) {
  *absent = false;
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *absent = errno == ENOENT || errno == ENOTDIR;
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // Checking the open descriptor rather than the path ensures that the file checked is the one the
  // caller reads, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file (" + fileKindOf(st.st_mode) + ")";
    ::close(fd);
    return -1;
  }
  return fd;  // O_NONBLOCK changes nothing for reads of a regular file
}

bool regularOrAbsent(const std::string& path, std::string* why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // stat follows links, so a dangling symbolic link also counts as absent.
    if (errno == ENOENT) return true;
    *why = std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  *why = "not a regular file (" + fileKindOf(st.st_mode) + ")";
  return false;
}

}  // namespace engine::desktop
