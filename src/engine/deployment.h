#pragma once
// Deployment settings: values that belong to a deployment, not to the game's code (server
// addresses, ad unit identifiers, the store and privacy pages, download bounds, test-ad
// behaviour). Read from content/settings.json, overridable key by key with another file.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Deployment {
 public:
  Deployment() = default;
  /// Reads `file` (JSON object). Throws std::runtime_error naming the file on a bad file.
  void loadFile(const std::string& file);
  /// Overrides keys from `file`; keys with object values merge one level deep.
  void overrideFrom(const std::string& file);
  void set(const std::string& key, nlohmann::json value) { values_[key] = std::move(value); }

  bool has(const std::string& key) const { return values_.contains(key); }
  std::string text(const std::string& key, const std::string& fallback = "") const;
  long long integer(const std::string& key, long long fallback) const;
  double number(const std::string& key, double fallback) const;
  bool flag(const std::string& key, bool fallback) const;
  /// "testAds.fill" style access into one level of nesting.
  const nlohmann::json* lookup(const std::string& dottedKey) const;
  const nlohmann::json& values() const { return values_; }

 private:
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
