#pragma once
// The browser's storage of the stored settings: one text under one key of the page's
// IndexedDB ("laundry-day" / "settings" / "settings.json"), read before the program starts.
// Other tabs of the page may change it meanwhile, so replace() keeps what this tab changed,
// not its whole text: in one readwrite transaction it reads the text kept now, lays over it
// the keys this tab's new text sets, changes or drops against the text it last read or wrote,
// and puts the result (web_library.js). IndexedDB runs those transactions one at a time and
// commits each whole or not at all: a tab closed mid-write keeps the old text. Writes are
// queued and committed in the order given; one that the page refuses is reported at once,
// one that fails later (storage full) leaves a line on the page's console. A corrupt text is
// kept under "settings.json.corrupt-<unix seconds>".
#include <string>

#include "engine/settings_storage.h"

namespace engine::web {

class IndexedDbSettings final : public SettingsStorage {
 public:
  const std::string& where() const override { return where_; }
  Stored read(std::size_t maxBytes) override;
  bool setAside(std::string* asideAs, std::string* why) override;
  std::string replace(const std::string& text) override;

 private:
  std::string where_ = "IndexedDB laundry-day/settings/settings.json";
  std::string read_;  ///< the text read at the start (for setAside)
};

}  // namespace engine::web
