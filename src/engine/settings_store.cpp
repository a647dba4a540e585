#include "engine/settings_store.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/bounded_json.h"
#include "engine/log.h"

namespace engine {
namespace {

using json = nlohmann::json;

constexpr int kFormat = 1;
/// Settings are a handful of short entries; anything bigger is not a text this store wrote.
constexpr std::size_t kMaxStoredBytes = std::size_t{1} << 20;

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
  json doc;
  if (std::string why = parseBoundedJson(text, doc, /*comments=*/false); !why.empty()) return why;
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

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore SettingsStore::snapshot() const {
  SettingsStore copy;
  copy.values_ = values_;
  return copy;
}

SettingsStore::SettingsStore(std::unique_ptr<SettingsStorage> storage) : storage_(std::move(storage)) {
  if (storage_) load();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load() {
  // Writing over a text that is there but could not be read would lose what it holds; and
  // what is not a plain store (a FIFO, a folder, a device) is not ours to replace.
  const std::string& where = storage_->where();
  SettingsStorage::Stored stored = storage_->read(kMaxStoredBytes);
  if (stored.state == SettingsStorage::Stored::State::Absent) return;  // defaults
  if (stored.state == SettingsStorage::Stored::State::Unreadable) {
    keepStored_ = true;
    logEngine("settings: cannot read " + where + ": " + stored.why +
              " (starting on defaults; the file is kept as it is and changes are not saved in this run)");
    return;
  }
  const std::string& text = stored.text;
  const std::string reason = text.size() > kMaxStoredBytes ? "larger than 1 MiB" : parseSettings(text, values_);
  if (reason.empty()) return;
  values_.clear();

  // Keep the broken text for a look later instead of overwriting it on the next change.
  std::string asideAs, why;
  if (storage_->setAside(&asideAs, &why)) {
    logEngine("settings: " + where + " is corrupt (" + reason + "); set aside as " + asideAs + ", starting on defaults");
  } else {
    logEngine("settings: " + where + " is corrupt (" + reason + ") and cannot be set aside: " + why +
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

const std::string& SettingsStore::path() const {
  static const std::string none;
  return storage_ ? storage_->where() : none;
}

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
  if (!storage_) return true;
  unsaved_ = true;
  if (keepStored_) return false;  // said once, when the stored text could not be read

  json doc = {{"format", kFormat}, {"ints", json::object()}, {"texts", json::object()}};
  for (const auto& [key, value] : values_) {
    if (const int* i = std::get_if<int>(&value)) {
      doc["ints"][key] = *i;
    } else {
      doc["texts"][key] = std::get<std::string>(value);
    }
  }
  const std::string text = doc.dump(2) + "\n";  // every key and text was checked as UTF-8
  if (const std::string problem = storage_->replace(text); !problem.empty()) {
    logEngine("settings: " + problem);
    return false;
  }
  unsaved_ = false;
  return true;
}

}  // namespace engine
