// The two remote configuration lines (start line, then end line), applied to the service
// object as when they arrive from the server, then read by the loading screen that uses them.
// Input: the start line, optionally followed by a NUL byte and the end line.
// Properties: never crashes; the loading-screen numbers (caseToUse, loadTime, showTime) may come
// out as any int, the loading screen copes with each and never waits longer than its bound;
// the two privacy switches only ever hold Off or On; a line that stops early says so in at most
// one diagnostic line.
#include <string>

#include "game/behaviours.h"
#include "promo/load_remote_policy.h"
#include "shell/loading.h"
#include "support/fuzz_support.h"

namespace {

using Policy = game::LoadRemotePolicy;

const char* kServiceScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
  {"prefab": "prefabs/load-ads-app.json"}]})";

std::size_t countContaining(const std::vector<std::string>& lines, const std::string& part) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzsupport::bytesOf(data, size);
  const std::size_t nul = bytes.find('\0');
  const std::string start(bytes.substr(0, nul));
  const bool hasEnd = nul != std::string_view::npos;
  const std::string end(hasEnd ? bytes.substr(nul + 1) : std::string_view{});

  fuzzsupport::GameWorld g;
  g.world->loadSceneText("Service", kServiceScene);
  Policy* policy = g.world->findPath("LoadAdsApp")->find<Policy>();
  FUZZ_CHECK(policy != nullptr, "the service object has no LoadRemotePolicy");

  engine::startLogCapture();
  policy->ParseDataServer(start);
  const auto afterStart = engine::capturedLog();
  FUZZ_CHECK(countContaining(afterStart, "start line stops") <= 1, "more than one diagnostic for one start line");
  if (hasEnd) policy->ParseDataServerEnd(end);
  g.world->step();  // picture downloads finish (as failed: no downloads in this run)
  const auto afterEnd = engine::stopLogCapture();
  FUZZ_CHECK(countContaining(afterEnd, "end line stops") <= 1, "more than one diagnostic for one end line");

  for (int v : {static_cast<int>(policy->BtPrivacyShow), static_cast<int>(policy->PolicyShow)})
    FUZZ_CHECK(v == 0 || v == 1, "a privacy switch holds " + std::to_string(v));

  // The loading screen takes the numbers as they are; every int must be one it copes with.
  g.world->loadSceneNow("AdmobLoading");
  for (int frame = 0; frame < 75; ++frame) g.world->step();
  if (g.world->sceneName() == "AdmobLoading")
    if (auto loading = g.world->findByType<game::Loading>())
      FUZZ_CHECK(loading->loadTime <= 30, "the loading screen waits " + std::to_string(loading->loadTime) + " s");
  return 0;
}
