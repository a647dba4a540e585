#include "engine/deployment.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/bounded_json.h"

namespace engine {
namespace {

nlohmann::json readJsonFile(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file + ": cannot read the settings file");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j;
  if (const std::string why = parseBoundedJson(ss.str(), j, /*comments=*/true); !why.empty())
    throw std::runtime_error(file + ": not a JSON object of settings (" + why + ")");
  if (!j.is_object()) throw std::runtime_error(file + ": not a JSON object of settings");
  return j;
}

}  // namespace

void Deployment::loadFile(const std::string& file) { values_ = readJsonFile(file); }

void Deployment::overrideFrom(const std::string& file) {
  nlohmann::json j = readJsonFile(file);
  for (auto& [k, v] : j.items()) {
    // When both sides are objects, only the named inner keys change: {"a":{"x":1,"y":2}} overlaid
    // with {"a":{"x":5}} keeps y. Anything deeper is replaced whole.
    if (v.is_object() && values_.contains(k) && values_[k].is_object()) {
      for (auto& [k2, v2] : v.items()) values_[k][k2] = v2;
    } else {
      values_[k] = v;
    }
  }
}

const nlohmann::json* Deployment::lookup(const std::string& key) const {
  auto it = values_.find(key);
  // A top-level key spelled with the dot wins over the nested reading. Otherwise the first dot
  // splits: "a.b.c" looks for "b.c" inside "a".
  if (it != values_.end()) return &*it;
  auto dot = key.find('.');
  if (dot == std::string::npos) return nullptr;
  auto outer = values_.find(key.substr(0, dot));
  if (outer == values_.end() || !outer->is_object()) return nullptr;
  auto inner = outer->find(key.substr(dot + 1));
  return inner == outer->end() ? nullptr : &*inner;
}

std::string Deployment::text(const std::string& key, const std::string& fallback) const {
  const auto* v = lookup(key);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

long long Deployment::integer(const std::string& key, long long fallback) const {
  const auto* v = lookup(key);
  return v && v->is_number_integer() ? v->get<long long>() : fallback;
}

double Deployment::number(const std::string& key, double fallback) const {
  const auto* v = lookup(key);
  return v && v->is_number() ? v->get<double>() : fallback;
}

bool Deployment::flag(const std::string& key, bool fallback) const {
  const auto* v = lookup(key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace engine
