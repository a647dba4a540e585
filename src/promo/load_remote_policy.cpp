#include "promo/load_remote_policy.h"

#include "engine/downloads.h"
#include "engine/log.h"
#include "promo/load_ads_in_app.h"
#include "promo/load_xml_image.h"
#include "promo/remote_text.h"

namespace game {

void LoadRemotePolicy::describe(engine::Describe<LoadRemotePolicy>& d) {
  d.field("LinkServer", &LoadRemotePolicy::LinkServer);
  d.field("LinkServerForEnd", &LoadRemotePolicy::LinkServerForEnd);
  d.field("loadTime", &LoadRemotePolicy::loadTime);
  d.field("showTime", &LoadRemotePolicy::showTime);
  d.field("caseToUse", &LoadRemotePolicy::caseToUse);
  d.field("BtPrivacyShow", &LoadRemotePolicy::BtPrivacyShow);
  d.field("PolicyShow", &LoadRemotePolicy::PolicyShow);
  d.op("RequestFromServer", &LoadRemotePolicy::RequestFromServer);
  d.op("RequestFromServer2", &LoadRemotePolicy::RequestFromServer2);
  d.op("delayEndDownload", &LoadRemotePolicy::delayEndDownload);
  d.op("ParseDataServer", &LoadRemotePolicy::ParseDataServer);
  d.op("ParseDataServerEnd", &LoadRemotePolicy::ParseDataServerEnd);
}

void LoadRemotePolicy::onCreated() { world().keepAcrossScenes(self()); }

void LoadRemotePolicy::onFirstFrame() {
  RequestFromServer();
  // The call is set up as repeating; delayEndDownload makes it a single one by cancelling it on
  // its first run.
  every(3, 3, "delayEndDownload", [this] { delayEndDownload(); });
}

void LoadRemotePolicy::RequestFromServer() {
  downloadText(LinkServer, "WaitForRequestData", [this](const engine::DownloadResult& r) {
    if (r.ok) ParseDataServer(r.body);
  });
}

void LoadRemotePolicy::RequestFromServer2() {
  downloadText(LinkServerForEnd, "WaitForRequestData2", [this](const engine::DownloadResult& r) {
    if (r.ok) ParseDataServerEnd(r.body);
  });
}

void LoadRemotePolicy::delayEndDownload() {
  // Without this, the end line would be requested again every 3 seconds.
  cancelTimedCalls();
  RequestFromServer2();
  engine::logLine("DOWNLOAD END");
}

namespace {

/// One diagnostic line for a line that stops before its end.
void stopped(const char* line, const std::string& why) {
  engine::logEngine(std::string("LoadRemotePolicy: ") + line + " stops: " + why);
}

std::string fieldText(std::size_t n) { return "field " + std::to_string(n); }

}  // namespace

void LoadRemotePolicy::ParseDataServer(std::string data) {
  const char* line = "start line";
  std::vector<std::string> fields = splitAll(data, "|");
  auto count = [&] { return std::to_string(fields.size()) + " fields, 9 expected"; };
  if (fields.size() < 5) return stopped(line, count());
  std::optional<std::string> value[9];
  for (std::size_t k : {0, 1, 3, 4, 2}) value[k] = fieldValue(fields[k]);

  // The three loading-screen integers, in this order.
  for (auto [k, target] : {std::pair{std::size_t(2), &caseToUse}, {3, &loadTime}, {4, &showTime}}) {
    if (!value[k]) return stopped(line, fieldText(k) + " has no \"=\"");
    std::optional<int> n = decimalInt(*value[k]);
    if (!n) return stopped(line, fieldText(k) + " value \"" + logSafe(*value[k]) + "\" is not a decimal integer");
    *target = *n;
  }

  if (fields.size() < 9) return stopped(line, count());
  for (std::size_t k : {7, 8}) value[k] = fieldValue(fields[k]);
  if (!value[8]) return stopped(line, fieldText(8) + " has no \"=\"");
  if (!value[7]) return stopped(line, fieldText(7) + " has no \"=\"");
  world().find("LoadAdsApp")->get<LoadXmlImage>("LoadXmlImage")->ParseDataServer(*value[8], *value[7]);

  for (std::size_t k : {5, 6}) value[k] = fieldValue(fields[k]);
  if (!value[5]) return stopped(line, fieldText(5) + " has no \"=\"");
  if (!value[6]) return stopped(line, fieldText(6) + " has no \"=\"");
  world().find("LoadAdsApp")->get<LoadAdsInApp>("LoadAdsInApp")->ParseDataServer(*value[5], *value[6]);

  if (!value[0]) return stopped(line, fieldText(0) + " has no \"=\"");
  BtPrivacyShow = *value[0] == "on" ? ParentsControl::On : ParentsControl::Off;
  if (!value[1]) return stopped(line, fieldText(1) + " has no \"=\"");
  PolicyShow = *value[1] == "on" ? PolicyControl::On : PolicyControl::Off;
}

void LoadRemotePolicy::ParseDataServerEnd(std::string data) {
  const char* line = "end line";
  std::vector<std::string> fields = splitAll(data, "|");
  if (fields.size() < 4) return stopped(line, std::to_string(fields.size()) + " fields, 4 expected");
  std::optional<std::string> value2 = fieldValue(fields[2]), value3 = fieldValue(fields[3]);
  if (!value3) return stopped(line, fieldText(3) + " has no \"=\"");
  if (!value2) return stopped(line, fieldText(2) + " has no \"=\"");
  world().find("LoadAdsApp")->get<LoadXmlImage>("LoadXmlImage")->ParseDataServerEnd(*value3, *value2);

  std::optional<std::string> value0 = fieldValue(fields[0]), value1 = fieldValue(fields[1]);
  if (!value0) return stopped(line, fieldText(0) + " has no \"=\"");
  if (!value1) return stopped(line, fieldText(1) + " has no \"=\"");
  world().find("LoadAdsApp")->get<LoadAdsInApp>("LoadAdsInApp")->ParseDataServerEnd(*value0, *value1);
}

}  // namespace game
