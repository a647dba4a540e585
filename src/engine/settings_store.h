#pragma once
// Stored settings: a small key -> value map (32-bit ints and UTF-8 texts) kept in one JSON file,
//   {"format":1,"ints":{"Sound":0},"texts":{"toySelected":"toy 1"}}
// Every change rewrites the whole file atomically (temporary file in the same folder, fsync,
// rename over the target, fsync of the folder), so a crash or power cut at any moment leaves
// either the old or the new file, never a broken one.
//
// Opening a file-backed store also removes this store's own stale temporaries
// ("<file name>.tmp-<pid>-<n>") left in the folder by a process that was killed mid-write; a
// temporary whose process is still running is left alone.
//
// One owner, one thread: the store does no locking.
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class SettingsStore {
 public:
  /// Memory only (tests, and when no data folder can be used): nothing is read or written.
  SettingsStore();
  /// Settings kept in the file at `filePath` (created with its folder on first write).
  /// Reads it now. A missing file means defaults. A corrupt or truncated file is set aside
  /// (renamed to filePath + ".corrupt-<unix seconds>", with "-2", "-3", ... added when that name
  /// is taken) with one diagnostic line, and the store starts on defaults. A file that is there
  /// but cannot be read (an I/O error, no permission, too many open files) or that is not a
  /// regular file (a FIFO, which is never opened in a blocking way, a folder, a device) is left
  /// as it is:
  /// the store starts on defaults with one diagnostic line and writes nothing in this run (each
  /// change is kept in memory and returns false, with no further line), so the stored settings
  /// are back in the next run. An empty path is the same as the memory-only store.
  explicit SettingsStore(std::string filePath);

  SettingsStore(const SettingsStore&) = delete;             // two writers of one file
  SettingsStore& operator=(const SettingsStore&) = delete;
  SettingsStore(SettingsStore&&) = default;
  SettingsStore& operator=(SettingsStore&&) = default;

  /// $XDG_DATA_HOME/laundry-day (only when it is an absolute path), else
  /// $HOME/.local/share/laundry-day, else "".
  static std::string defaultDataDir();
  /// The file used inside a data folder: dataDir + "/settings.json"; "" for an empty dataDir
  /// (which gives the memory-only store).
  static std::string fileIn(const std::string& dataDir);

  bool has(const std::string& key) const;
  /// The int stored under key; fallback when the key is missing or holds a text.
  int getInt(const std::string& key, int fallback) const;
  /// The text stored under key; fallback when the key is missing or holds an int.
  std::string getText(const std::string& key, const std::string& fallback) const;

  /// Store (replacing a value of either type under key) and write the whole file at once,
  /// atomically. On a write failure the in-memory value is still set, the file on disk keeps its
  /// old content, one diagnostic line is written, and false is returned; a later change (or the
  /// same set again) retries the write. Setting the value already stored writes nothing.
  /// A key or text that is not valid UTF-8 cannot be kept in the file: it is refused with one
  /// diagnostic line, nothing changes, and false is returned.
  bool setInt(const std::string& key, int value);
  bool setText(const std::string& key, const std::string& value);
  /// Removes key and writes the file; true when the key was absent (nothing to write).
  bool remove(const std::string& key);

  /// The settings file; "" for the memory-only store.
  const std::string& path() const;
  /// Every key with its value as text (for dumps), sorted by key: ints as decimal, texts as they are.
  std::vector<std::pair<std::string, std::string>> entries() const;

 private:
  using Value = std::variant<int, std::string>;

  bool store(const std::string& key, Value value);
  bool write();
  void load();

  std::string path_;
  std::map<std::string, Value> values_;
  bool unsaved_ = false;  ///< the last write failed: the file is behind the memory
  bool keepFile_ = false;  ///< the file could not be read: it is not replaced in this run
};

}  // namespace engine
