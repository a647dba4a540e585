#include "engine/settings_store.h"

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
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/regular_file.h"

namespace engine {
namespace {

using json = nlohmann::json;

constexpr int kFormat = 1;
/// Settings are a handful of short entries; anything bigger is not a file this store wrote.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

std::string errorText(int err) { return std::strerror(err); }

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

/// True when nlohmann can write `text` as a JSON string (i.e. it is valid UTF-8); the parser
/// accepts exactly what the writer produces, so what is stored can be read back.
bool storable(const std::string& text) {
  try {
    (void)json(text).dump();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

bool toInt32(const json& value, int& out) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT32_MAX)) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
  }
  return false;
}

/// Fills `out` from the file's text; returns "" on success, else why the file is corrupt.
template <typename Map>
std::string parseSettings(const std::string& text, Map& out) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return "not valid JSON";
  if (!doc.is_object()) return "not a JSON object";
  for (const auto& item : doc.items()) {
    if (item.key() != "format" && item.key() != "ints" && item.key() != "texts") return "unexpected entry";
  }
  int format = 0;
  const auto formatIt = doc.find("format");
  if (formatIt == doc.end() || !toInt32(*formatIt, format) || format != kFormat) return "missing or unknown format";
  const auto ints = doc.find("ints");
  const auto texts = doc.find("texts");
  if (ints == doc.end() || !ints->is_object()) return "\"ints\" is not an object";
  if (texts == doc.end() || !texts->is_object()) return "\"texts\" is not an object";

  Map values;
  for (const auto& item : ints->items()) {
    int v = 0;
    if (!toInt32(item.value(), v)) return "an int value is not a 32-bit integer";
    values.emplace(item.key(), v);
  }
  for (const auto& item : texts->items()) {
    if (!item.value().is_string()) return "a text value is not a string";
    if (!values.emplace(item.key(), item.value().get<std::string>()).second) return "a key is both an int and a text";
  }
  out = std::move(values);
  return "";
}

/// mkdir -p with mode 0700 for the folders it creates; 0 or the errno of the failing step.
int makeFolders(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  for (std::size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
    const std::string prefix = dir.substr(0, pos);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (pos == std::string::npos) break;
  }
  if (::stat(dir.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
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
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid > INT32_MAX) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    ::unlinkat(::dirfd(folder), name.c_str(), 0);
  }
  ::closedir(folder);
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string filePath) : path_(std::move(filePath)) {
  if (path_.empty()) return;
  removeStaleTemporaries(path_);
  load();
}

std::string SettingsStore::defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/laundry-day";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/laundry-day";
  return "";
}

std::string SettingsStore::fileIn(const std::string& dataDir) {
  if (dataDir.empty()) return "";
  return dataDir.back() == '/' ? dataDir + "settings.json" : dataDir + "/settings.json";
}

void SettingsStore::load() {
  // Writing over a file that is there but could not be read would lose what it holds; and
  // what is not a regular file (a FIFO, a folder, a device) is not ours to replace.
  const auto unreadable = [this](const std::string& why) {
    keepFile_ = true;
    logEngine("settings: cannot read " + path_ + ": " + why +
              " (starting on defaults; the file is kept as it is and changes are not saved in this run)");
  };
  std::string why;
  bool absent = false;
  const int fd = openRegularForReading(path_, &why, &absent);  // never blocks, not even on a FIFO
  if (fd < 0) {
    if (!absent) unreadable(why);  // absent (or no folder where one should be): defaults
    return;
  }
  // Read at most one byte past the cap: enough to tell an oversized file, however big it is.
  std::string text;
  char buffer[16384];
  int readError = 0;
  while (text.size() <= kMaxFileBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      readError = errno;
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (readError != 0) {
    unreadable(errorText(readError));
    return;
  }

  const std::string reason = text.size() > kMaxFileBytes ? "larger than 1 MiB" : parseSettings(text, values_);
  if (reason.empty()) return;
  values_.clear();

  // Keep the broken file for a look later instead of overwriting it on the next change.
  const std::string aside = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string asideName = aside;
  struct stat existing {};
  for (int n = 2; ::lstat(asideName.c_str(), &existing) == 0 && n < 1000; ++n) asideName = aside + "-" + std::to_string(n);
  if (::rename(path_.c_str(), asideName.c_str()) == 0) {
    logEngine("settings: " + path_ + " is corrupt (" + reason + "); set aside as " + asideName + ", starting on defaults");
  } else {
    logEngine("settings: " + path_ + " is corrupt (" + reason + ") and cannot be set aside: " + errorText(errno) +
              "; starting on defaults");
  }
}

bool SettingsStore::has(const std::string& key) const { return values_.count(key) != 0; }

int SettingsStore::getInt(const std::string& key, int fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : fallback;
}

std::string SettingsStore::getText(const std::string& key, const std::string& fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : fallback;
}

bool SettingsStore::setInt(const std::string& key, int value) { return store(key, value); }

bool SettingsStore::setText(const std::string& key, const std::string& value) {
  if (!storable(value)) {
    logEngine("settings: refused a text that is not valid UTF-8 (kept the previous value)");
    return false;
  }
  return store(key, value);
}

bool SettingsStore::store(const std::string& key, Value value) {
  if (!storable(key)) {
    logEngine("settings: refused a key that is not valid UTF-8 (kept the previous value)");
    return false;
  }
  const auto it = values_.find(key);
  if (it != values_.end() && it->second == value && !unsaved_) return true;
  values_.insert_or_assign(key, std::move(value));
  return write();
}

bool SettingsStore::remove(const std::string& key) {
  if (values_.erase(key) == 0) return true;
  return write();
}

const std::string& SettingsStore::path() const { return path_; }

std::vector<std::pair<std::string, std::string>> SettingsStore::entries() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) {
      out.emplace_back(key, std::to_string(*i));
    } else {
      out.emplace_back(key, std::get<std::string>(value));
    }
  }
  return out;
}

bool SettingsStore::write() {
  if (path_.empty()) return true;
  unsaved_ = true;
  if (keepFile_) return false;  // said once, when the file could not be read

  json doc = {{"format", kFormat}, {"ints", json::object()}, {"texts", json::object()}};
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) {
      doc["ints"][key] = *i;
    } else {
      doc["texts"][key] = std::get<std::string>(value);
    }
  }
  const std::string text = doc.dump(2) + "\n";  // every key and text was checked as UTF-8

  const auto fail = [&](const char* step, int err) {
    logEngine("settings: cannot write " + path_ + " (" + step + "): " + errorText(err) + " (kept the previous settings)");
    return false;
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
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) return fail("create temporary", errno);
  }
  const auto failTemp = [&](const char* step, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return fail(step, err);
  };
  if (!writeAll(fd, text)) return failTemp("write", errno);
  if (::fsync(fd) != 0) return failTemp("fsync", errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return failTemp("close", errno);
  if (::rename(temp.c_str(), path_.c_str()) != 0) return failTemp("rename", errno);

  // The rename is only durable once the folder entry is on disk.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    logEngine("settings: wrote " + path_ + " but cannot sync its folder: " + errorText(errno));
    return false;
  }
  const int synced = ::fsync(dirFd);
  const int err = errno;
  ::close(dirFd);
  if (synced != 0 && err != EINVAL) {
    logEngine("settings: wrote " + path_ + " but cannot sync its folder: " + errorText(err));
    return false;
  }
  unsaved_ = false;
  return true;
}

}  // namespace engine
