#include "web/page_options.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "backend/web/page_calls.h"

namespace app {
namespace {

std::string query(const char* name) {
  char value[256] = {};
  ld_page_query(name, value, sizeof value);
  return value;
}

/// A whole number from 1 to `most`, else `fallback`.
long long count(const std::string& text, long long most, long long fallback) {
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && n >= 1 && n <= most ? n : fallback;
}

}  // namespace

PageOptions pageOptions() {
  PageOptions p;
  Options& o = p.options;
  o.content = "/content";
  std::error_code ec;
  if (std::filesystem::exists("/deployment.json", ec)) o.settings = "/deployment.json";
  o.autoplay = query("autoplay") == "1";
  o.autoplayUntil = query("until");
  o.scene = query("scene");
  o.seed = std::uint64_t(count(query("seed"), 1LL << 62, 0));
  o.verbose = query("verbose") == "1";
  p.stepsPerFrame = int(count(query("steps"), 64, 0));
  p.fingerBot = query("finger") == "1";
  std::stringstream plans(query("cost"));
  for (std::string name; std::getline(plans, name, ',');)
    if (!name.empty()) p.costPlans.push_back(name);
  p.costSamples = int(count(query("samples"), 100, 5));
  return p;
}

}  // namespace app
