/*
 * Carries the settings text between the engine and the page's ld_settings calls. read turns the
 * page's state into a Stored result and remembers the text, and setAside writes that remembered
 * text, so it has something to keep only after a read.
 */
#include "backend/web/indexeddb_settings.h"

#include <ctime>
#include <vector>

#include "backend/web/page_calls.h"

namespace engine::web {
namespace {

constexpr int kWhyBytes = 512;

}  // namespace

SettingsStorage::Stored IndexedDbSettings::read(std::size_t maxBytes) {
  Stored stored;
  int bytes = 0;
  const int state = ld_settings_state(&bytes);
  if (state == 0) return stored;
  // One byte more than the text, because the page counts the NUL in the size it cuts to.
  std::vector<char> text(std::size_t(bytes) + 1);
  ld_settings_text(text.data(), int(text.size()));
  if (state == 2) {
    stored.state = Stored::State::Unreadable;
    stored.why = text.data();
    return stored;
  }
  stored.state = Stored::State::Read;
  read_.assign(text.data(), std::size_t(bytes));
  // One byte past maxBytes is kept so that an oversized text still shows as such: 150 bytes with
  // maxBytes 100 come back as 101.
  stored.text = read_.substr(0, maxBytes + 1);
  return stored;
}

bool IndexedDbSettings::setAside(std::string* asideAs, std::string* why) {
  const std::string name = "settings.json.corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  char reason[kWhyBytes] = {};
  if (!ld_settings_keep_aside(name.c_str(), read_.c_str(), reason, kWhyBytes)) {
    if (why) *why = reason;
    return false;
  }
  if (asideAs) *asideAs = "IndexedDB laundry-day/settings/" + name;
  return true;
}

std::string IndexedDbSettings::replace(const std::string& text) {
  char reason[kWhyBytes] = {};
  if (ld_settings_replace(text.c_str(), reason, kWhyBytes)) return "";
  return "cannot keep the settings in IndexedDB: " + std::string(reason);
}

}  // namespace engine::web
