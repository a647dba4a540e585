#pragma once
// The desktop's storage of the stored settings: one file in the player's data folder (XDG),
// replaced atomically on every change (temporary file in the same folder, fsync, rename over
// the target, fsync of the folder), so a crash or power cut at any moment leaves either the
// old or the new file, never a broken one. A corrupt file is renamed to
// "<file>.corrupt-<unix seconds>" (with "-2", "-3", ... added when that name is taken).
//
// Opening the file also removes this store's own stale temporaries ("<file name>.tmp-<pid>-<n>")
// left in the folder by a process that was killed mid-write; a temporary whose process is
// still running is left alone.
#include <string>

#include "engine/settings_storage.h"
#include "engine/settings_store.h"

namespace engine::desktop {

class SettingsFile final : public SettingsStorage {
 public:
  /// The settings in the file at `path` (created with its folder, mode 0700, on first write).
  explicit SettingsFile(std::string path);

  const std::string& where() const override { return path_; }
  /// A file that is not a regular file (a FIFO, which is never opened in a blocking way, a
  /// folder, a device) is Unreadable; so is one that cannot be read (an I/O error, no
  /// permission, too many open files). Absent also when a path component is no folder.
  Stored read(std::size_t maxBytes) override;
  bool setAside(std::string* asideAs, std::string* why) override;
  std::string replace(const std::string& text) override;

 private:
  std::string path_;
};

/// The store of the settings file at `path`, read now; an empty path gives the memory-only
/// store.
SettingsStore openSettingsFile(const std::string& path);

/// $XDG_DATA_HOME/laundry-day (only when it is an absolute path), else
/// $HOME/.local/share/laundry-day, else "".
std::string defaultDataDir();
/// The file used inside a data folder: dataDir + "/settings.json"; "" for an empty dataDir
/// (which gives the memory-only store).
std::string settingsFileIn(const std::string& dataDir);

}  // namespace engine::desktop
