/*
 * Keeps the settings text in one file using plain POSIX calls. Constructing a SettingsFile clears
 * leftovers of dead processes, read returns the text with a state, setAside renames the file out
 * of the way, and replace writes a temporary and renames it over the target. Failures come back as
 * values and texts. replace builds the temporary names that removeStaleTemporaries later parses,
 * so the two must keep the same "<pid>-<n>" form.
 */
#include "backend/desktop/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "backend/desktop/regular_file.h"

namespace engine::desktop {
namespace {

std::string errorText(int err) { return std::strerror(err); }

// "a/s.json" gives "a", "/s.json" gives "/", and a bare "s.json" gives ".", so the result can
// always be opened as a folder.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string tempPrefix(const std::string& path) { return baseNameOf(path) + ".tmp-"; }

/// mkdir -p with mode 0700 for the folders it creates; 0 or the errno of the failing step.
int makeFolders(const std::string& dir) {
  struct stat st {};
  // An existing folder returns here, before mkdir is tried on any of its parents.
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  // For "/a/b" the search starts after the leading slash: the first prefix is "/a", then find
  // returns npos and substr yields the whole "/a/b".
  for (std::size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
    const std::string prefix = dir.substr(0, pos);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (pos == std::string::npos) break;
  }
  // EEXIST was accepted above even when the name belongs to a file, so the last word is whether
  // the full path is a folder.
  if (::stat(dir.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  // write may take only part of the text: if 4 of 10 bytes go out, data moves on by 4 and 6 are
  // left for the next round.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Removes "<file>.tmp-<pid>-<n>" files whose writing process no longer exists.
void removeStaleTemporaries(const std::string& path) {
  const std::string dir = folderOf(path);
  const std::string prefix = tempPrefix(path);
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    // strtol reports overflow only through errno and does not reset it, so an old value would look
    // like an error.
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    // "s.json.tmp-123-0" gives pid 123 with end on the second '-'. Zero and negative numbers must
    // be skipped because kill would take them as process groups.
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid > INT32_MAX) continue;
    // Signal 0 sends nothing and only tests for existence. EPERM means the process exists under
    // another user, so ESRCH alone marks the file as stale.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    ::unlinkat(::dirfd(folder), name.c_str(), 0);
  }
  ::closedir(folder);
}

}  // namespace

// The body must use path_, since the parameter has already been moved from.
SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) { removeStaleTemporaries(path_); }

SettingsStorage::Stored SettingsFile::read(std::size_t maxBytes) {
  Stored stored;
  bool absent = false;
  const int fd = openRegularForReading(path_, &stored.why, &absent);  // never blocks, not even on a FIFO
  if (fd < 0) {
    stored.state = absent ? Stored::State::Absent : Stored::State::Unreadable;
    return stored;
  }
  // Read at most one byte past the cap: enough to tell an oversized file, however big it is.
  char buffer[16384];
  int readError = 0;
  // An oversized file still ends as State::Read. Its text is then longer than maxBytes, which is
  // how the caller can tell.
  while (stored.text.size() <= maxBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved now because the close below may change errno.
      readError = errno;
      break;
    }
    if (n == 0) break;
    stored.text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (readError != 0) {
    stored.state = Stored::State::Unreadable;
    stored.why = errorText(readError);
    stored.text.clear();
    return stored;
  }
  stored.state = Stored::State::Read;
  return stored;
}

bool SettingsFile::setAside(std::string* asideAs, std::string* why) {
  const std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string asideName = aside;
  struct stat existing {};
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  for (int n = 2; ::lstat(asideName.c_str(), &existing) == 0 && n < 1000; ++n) asideName = aside + "-" + std::to_string(n);
  if (::rename(path_.c_str(), asideName.c_str()) != 0) {
    *why = errorText(errno);
    return false;
  }
  *asideAs = asideName;
  return true;
}

// Returns "" on success. Up to and including the rename, a failure leaves the target untouched; a
// folder sync failure after it returns a text although the new file is already in place.
std::string SettingsFile::replace(const std::string& text) {
  const auto fail = [&](const char* step, int err) {
    return "cannot write " + path_ + " (" + step + "): " + errorText(err) + " (kept the previous settings)";
  };

  const std::string dir = folderOf(path_);
  if (const int err = makeFolders(dir); err != 0) return fail("create folder", err);

  // Unique per process and per write; O_EXCL never reuses a name that is in the folder.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = dir + "/" + tempPrefix(path_) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only a taken name is retried, with the next counter value; other errors, or a collision at
    // attempt 100, give up.
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) return fail("create temporary", errno);
  }
  const auto failTemp = [&](const char* step, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return fail(step, err);
  };
  if (!writeAll(fd, text)) return failTemp("write", errno);
  // The data must reach the disk before the rename, or a power cut could leave the new name
  // pointing at incomplete contents.
  if (::fsync(fd) != 0) return failTemp("fsync", errno);
  const int closed = ::close(fd);
  // Cleared before the result is checked, so that failTemp does not close the same descriptor
  // twice.
  fd = -1;
  if (closed != 0) return failTemp("close", errno);
  if (::rename(temp.c_str(), path_.c_str()) != 0) return failTemp("rename", errno);

  // The rename is only durable once the folder entry is on disk.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return "wrote " + path_ + " but cannot sync its folder: " + errorText(errno);
  const int synced = ::fsync(dirFd);
  // Kept before close can overwrite it.
  const int err = errno;
  ::close(dirFd);
  // EINVAL means the file system does not support fsync on a folder, which is not counted as a
  // failure.
  if (synced != 0 && err != EINVAL) return "wrote " + path_ + " but cannot sync its folder: " + errorText(err);
  return "";
}

SettingsStore openSettingsFile(const std::string& path) {
  if (path.empty()) return SettingsStore();
  return SettingsStore(std::make_unique<SettingsFile>(path));
}

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/laundry-day";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/laundry-day";
  return "";
}

std::string settingsFileIn(const std::string& dataDir) {
  if (dataDir.empty()) return "";
  return dataDir.back() == '/' ? dataDir + "settings.json" : dataDir + "/settings.json";
}

}  // namespace engine::desktop
