/*
 * Turns the page's address into a PageOptions, reading each value as text through query() and the
 * numbers through count(), so a malformed number becomes a default instead of an error.
 * keepTheTermsFirst() is a separate step because it needs the stored settings: main calls it once
 * the Runtime holds them and before the run starts.
 */
#include "web/page_options.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>

#include "backend/web/page_calls.h"
#include "engine/deployment.h"
#include "engine/log.h"
#include "shell/scene_flow.h"

namespace app {
namespace {

constexpr const char* kDeploymentFile = "/deployment.json";

std::string query(const char* name) {
  char value[256] = {};
  ld_page_query(name, value, sizeof value);
  return value;
}

/// A whole number from 1 to `most`, else `fallback`.
long long count(const std::string& text, long long most, long long fallback) {
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 10);
  // Text after the number refuses it ("12x" gives the fallback), and so does a value above `most`:
  // it is not clamped.
  return !text.empty() && *end == '\0' && n >= 1 && n <= most ? n : fallback;
}

/// Whether the server's deployment settings can be read; one line when they cannot.
bool deploymentReadable() {
  std::error_code ec;
  if (!std::filesystem::exists(kDeploymentFile, ec)) return false;
  try {
    // Parsed into a temporary only to see whether it throws; the options carry just the path.
    engine::Deployment().overrideFrom(kDeploymentFile);
    return true;
  } catch (const std::exception& e) {
    engine::logEngine(std::string(e.what()) + "; playing on the content's settings");
    return false;
  }
}

}  // namespace

PageOptions pageOptions() {
  PageOptions p;
  Options& o = p.options;
  o.content = "/content";
  if (deploymentReadable()) o.settings = kDeploymentFile;
  const std::string bot = query("autoplay");
  o.autoplayHints = bot == "hints";
  o.autoplay = bot == "1" || o.autoplayHints;
  o.autoplayUntil = query("until");
  o.scene = query("scene");
  // 0 stands for no seed given, so seed=0 is the same as leaving it out.
  o.seed = std::uint64_t(count(query("seed"), 1LL << 62, 0));
  o.verbose = query("verbose") == "1";
  p.stepsPerFrame = int(count(query("steps"), 64, 0));
  p.fingerBot = query("finger") == "1";
  std::stringstream plans(query("cost"));
  std::size_t named = 0;
  for (std::string name; std::getline(plans, name, ',');) {
    // Empty names are not counted: "A,,B" names two scenes.
    if (name.empty()) continue;
    if (++named <= std::size_t(kMostCostPlans)) p.costPlans.push_back(name);
  }
  if (named > p.costPlans.size())
    engine::logEngine("?cost= names " + std::to_string(named) + " scenes; measuring the first " +
                      std::to_string(kMostCostPlans));
  // The wide bound lets large numbers through to the clamp below: 100 becomes 25, while 0 or text
  // gives 5.
  p.costSamples = int(count(query("samples"), 1LL << 30, 5));
  p.costSamples = std::min(p.costSamples, kMostCostSamples);
  return p;
}

void keepTheTermsFirst(Options& options, const engine::SettingsStore& settings) {
  if (options.scene.empty() || !game::CheckRun::firstStart(settings)) return;
  engine::logEngine("the address asks for the scene \"" + options.scene +
                    "\"; the terms come first (it is honoured once they are accepted)");
  options.scene.clear();
}

}  // namespace app
