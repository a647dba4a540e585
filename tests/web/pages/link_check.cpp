// The page's link opener (backend/web's WebDevice) in a real browser: a page program whose
// exported ld_check_links(), called from a click (a browser opens tabs only then), hands a
// table of links to the device and reports what it answered, with the log's lines, to
// globalThis.linkReport (read by tests/web/link_check.test.mjs). The test sees the tabs.
#include <emscripten.h>

#include <sstream>
#include <string>
#include <vector>

#include "backend/web/web_device.h"
#include "engine/json_lite.h"
#include "engine/log.h"

namespace {

EM_JS(void, publish, (const char* json), {
  globalThis.linkReport = JSON.parse(UTF8ToString(json));
});

EM_JS(void, page_origin, (char* out, int cap), {
  stringToUTF8(location.origin, out, cap);
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ld_check_links() {
  char origin[256] = {};
  page_origin(origin, sizeof origin);
  const std::string base = origin;
  engine::web::WebDevice withHttp(true, base + "/store/details?id=");
  engine::web::WebDevice httpsOnly(false, base + "/store/details?id=");
  struct Link {
    engine::web::WebDevice* device;
    std::string url;
  };
  const std::vector<Link> links = {
      {&withHttp, base + "/privacy.html"},
      {&withHttp, "market://details?id=com.kitestudio.puddlepip"},
      {&withHttp, "market://search?q=Kite"},
      {&withHttp, "javascript:alert(1)"},
      {&httpsOnly, base + "/privacy.html"},
  };
  engine::startLogCapture();
  std::ostringstream json;
  json << "{\"links\":[";
  for (std::size_t i = 0; i < links.size(); ++i)
    json << (i ? "," : "") << "{\"url\":" << engine::jsonQuoted(links[i].url)
         << ",\"opened\":" << (links[i].device->openLink(links[i].url) ? "true" : "false") << "}";
  json << "],\"log\":[";
  const std::vector<std::string> lines = engine::stopLogCapture();
  for (std::size_t i = 0; i < lines.size(); ++i) json << (i ? "," : "") << engine::jsonQuoted(lines[i]);
  json << "]}";
  publish(json.str().c_str());
}

int main() { return 0; }
