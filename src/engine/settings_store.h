#pragma once
// Stored settings: a small key -> value map (32-bit ints and UTF-8 texts) kept as one JSON text,
//   {"format":1,"ints":{"Sound":0},"texts":{"toySelected":"toy 1"}}
// in the platform's storage (settings_storage.h). Every change replaces the whole text at
// once, so a crash or power cut at any moment leaves either the old or the new settings.
//
// One owner, one thread: the store does no locking.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/settings_storage.h"

namespace engine {

class SettingsStore {
 public:
  /// Memory only (tests, and when no storage can be used): nothing is read or written.
  SettingsStore();
  /// Settings kept in `storage` (null: memory only). Reads it now. Nothing kept means
  /// defaults. A corrupt or truncated text (not the JSON above, or over 1 MiB) is set aside
  /// with one diagnostic line, and the store starts on defaults. A text that is there but
  /// cannot be read (an I/O error, no permission, not a plain file) is left as it is: the
  /// store starts on defaults with one diagnostic line and writes nothing in this run (each
  /// change is kept in memory and returns false, with no further line), so the stored
  /// settings are back in the next run.
  explicit SettingsStore(std::unique_ptr<SettingsStorage> storage);

  SettingsStore(const SettingsStore&) = delete;             // two writers of one store
  SettingsStore& operator=(const SettingsStore&) = delete;
  SettingsStore(SettingsStore&&) = default;
  SettingsStore& operator=(SettingsStore&&) = default;
  ~SettingsStore();

  bool has(const std::string& key) const;
  /// The int stored under key; fallback when the key is missing or holds a text.
  int getInt(const std::string& key, int fallback) const;
  /// The text stored under key; fallback when the key is missing or holds an int.
  std::string getText(const std::string& key, const std::string& fallback) const;

  /// Store (replacing a value of either type under key) and write the whole text at once,
  /// atomically. On a write failure the in-memory value is still set, the storage keeps its
  /// old content, one diagnostic line is written, and false is returned; a later change (or the
  /// same set again) retries the write. Setting the value already stored writes nothing.
  /// A key or text that is not valid UTF-8 cannot be kept in the text: it is refused with one
  /// diagnostic line, nothing changes, and false is returned.
  bool setInt(const std::string& key, int value);
  bool setText(const std::string& key, const std::string& value);
  /// Removes key and writes the text; true when the key was absent (nothing to write).
  bool remove(const std::string& key);

  /// A memory-only store holding the same values: the settings as they stand, for reading
  /// on another thread (a scene built ahead) while this one goes on changing.
  SettingsStore snapshot() const;

  /// Where the settings are kept (SettingsStorage::where, the desktop's file); "" for the
  /// memory-only store.
  const std::string& path() const;
  /// Every key with its value as text (for dumps), sorted by key: ints as decimal, texts as they are.
  std::vector<std::pair<std::string, std::string>> entries() const;

 private:
  using Value = std::variant<int, std::string>;

  bool store(const std::string& key, Value value);
  bool write();
  void load();

  std::unique_ptr<SettingsStorage> storage_;
  std::map<std::string, Value> values_;
  bool unsaved_ = false;  ///< the last write failed: the storage is behind the memory
  bool keepStored_ = false;  ///< what is kept could not be read: it is not replaced in this run
};

}  // namespace engine
