#pragma once
// Where the stored settings (settings_store.h) are kept between runs: one text, read whole at
// the start and replaced whole on every change. The desktop keeps it in a file
// (backend/desktop/settings_file.h), a page in IndexedDB (backend/web/indexeddb_settings.h,
// shared by the page's tabs). One owner, one thread.
#include <cstddef>
#include <string>

namespace engine {

class SettingsStorage {
 public:
  virtual ~SettingsStorage() = default;

  /// Where the settings are kept, as the diagnostics name it (the desktop: the file's path).
  virtual const std::string& where() const = 0;

  struct Stored {
    enum class State {
      Absent,      ///< nothing kept yet: the store starts on defaults
      Read,        ///< `text` holds what is kept (at most maxBytes + 1 bytes of it)
      Unreadable,  ///< something is there but cannot be read: `why` says what
    };
    State state = State::Absent;
    std::string text;
    std::string why;
  };
  /// Reads what is kept, at most `maxBytes` + 1 bytes: enough to tell a text that is too long,
  /// however long it is. Never blocks on what is not a plain store (a FIFO).
  virtual Stored read(std::size_t maxBytes) = 0;

  /// Keeps a corrupt text for a look later, out of the way of the next write. True with
  /// *asideAs set to where it went; else false with *why.
  virtual bool setAside(std::string* asideAs, std::string* why) = 0;

  /// Replaces what is kept by `text` whole, so that a crash or power cut at any moment leaves
  /// either the old or the new text, never a broken one. Returns "" once it is kept, else
  /// what went wrong as one diagnostic (after "settings: "), the old text kept as it was.
  /// A storage that other writers share (a page's other tabs) keeps their changes to the keys
  /// this owner has left as it last read or wrote them.
  virtual std::string replace(const std::string& text) = 0;
};

}  // namespace engine
