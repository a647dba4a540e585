// The page's downloads under their bounds: a page program that runs a table of transfers
// through the engine's Downloads on the page's fetch transport (backend/web) and reports how
// each ended, with the diagnostic lines the log got, to globalThis.fetchReport (read by
// fetch_check.test.mjs). Same-origin addresses are the sample server's; `?other=BASE` names
// the test's own server (chunked, silent and slow answers).
#include <emscripten.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backend/web/page_calls.h"
#include "backend/web/web_downloads.h"
#include "engine/json_lite.h"
#include "engine/log.h"

namespace {

// One row of the transfer table. The limits travel with the row because each transfer runs under
// its own bounds.
struct Case {
  std::string name;
  std::string url;
  bool image = false;
  engine::DownloadLimits limits;
};

// What became of the case at the same index. `done` is separate from `result.ok` because a refused
// or failed transfer has ended too.
struct Outcome {
  std::string name;
  engine::DownloadResult result;
  bool done = false;
};

// JSON.parse throws on malformed text, so each string in the report has to go through jsonQuoted
// first.
EM_JS(void, publish, (const char* json), {
  globalThis.fetchReport = JSON.parse(UTF8ToString(json));
});

EM_JS(int, page_origin, (char* out, int cap), {
  stringToUTF8(location.origin, out, cap);
  return 1;
});

// Both are globals because main returns while transfers are still running; the frame callback and
// the completion callbacks use them afterwards.
std::unique_ptr<engine::web::WebDownloads> downloads;
std::vector<Outcome> outcomes;

// Drives the transfers one step per browser frame and publishes a single report once every outcome
// is done. A transfer that never ended would keep the report from appearing.
void frame(void*) {
  downloads->decoders().runOne();  // a picture a frame, as the game's page decodes them
  downloads->poll(0);
  for (const Outcome& o : outcomes)
    if (!o.done) return;
  // Stops further frames, but the rest of this call still runs, so the report is built and
  // published exactly once.
  emscripten_cancel_main_loop();
  std::ostringstream json;
  json << "{\"cases\":[";
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    const engine::DownloadResult& r = o.result;
    json << (i ? "," : "") << "{\"name\":" << engine::jsonQuoted(o.name) << ",\"ok\":" << (r.ok ? "true" : "false")
         << ",\"status\":" << r.status << ",\"error\":" << engine::jsonQuoted(r.error) << ",\"bytes\":" << r.body.size()
         << ",\"width\":" << (r.image ? r.image->width : 0) << "}";
  }
  json << "],\"log\":[";
  const std::vector<std::string> lines = engine::stopLogCapture();
  for (std::size_t i = 0; i < lines.size(); ++i) json << (i ? "," : "") << engine::jsonQuoted(lines[i]);
  json << "]}";
  publish(json.str().c_str());
}

}  // namespace

int main() {
  char origin[256] = {}, other[256] = {};
  page_origin(origin, sizeof origin);
  ld_page_query("other", other, sizeof other);
  const std::string same = origin, test = other;
  engine::startLogCapture();

  // Plain http is allowed before `change` runs, so a case can still switch it off, as "http
  // refused" does.
  auto limits = [](auto&& change) {
    engine::DownloadLimits l;
    l.allowHttp = true;
    change(l);
    return l;
  };
  auto none = [](engine::DownloadLimits&) {};
  const std::vector<Case> cases = {
      {"text", same + "/config/start.txt", false, limits(none)},
      {"missing", same + "/config/no-such.txt", false, limits(none)},
      {"declared too large", same + "/config/start.txt", false, limits([](auto& l) { l.maxTextBytes = 16; })},
      {"streamed too large", test + "/chunked", false, limits([](auto& l) { l.maxTextBytes = 4096; })},
      {"streamed within bounds", test + "/chunked", false, limits([](auto& l) { l.maxTextBytes = 1 << 20; })},
      {"no response", test + "/silent", false, limits([](auto& l) { l.connectTimeoutMs = 300; })},
      {"too slow", test + "/slow", false, limits([](auto& l) {
         l.lowSpeedBytesPerSecond = 64;
         l.lowSpeedSeconds = 1;
       })},
      {"too long", test + "/slow", false, limits([](auto& l) {
         // Same address as "too slow", but with the speed floor at 0, leaving the 800 ms total as
         // the bound that matters.
         l.totalTimeoutMs = 800;
         l.lowSpeedBytesPerSecond = 0;
       })},
      {"other scheme", "ftp://127.0.0.1/file.txt", false, limits(none)},
      {"http refused", same + "/config/start.txt", false, limits([](auto& l) { l.allowHttp = false; })},
      {"picture", same + "/promo/zone-ac.png", true, limits(none)},
      {"not a picture", same + "/config/start.txt", true, limits(none)},
  };
  downloads = std::make_unique<engine::web::WebDownloads>(engine::DownloadLimits{});
  // Every slot exists before the first request, so a callback can store its result by index
  // however early it comes.
  outcomes.resize(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    outcomes[i].name = c.name;
    // Set just before each start: the table relies on a transfer keeping the limits in force when
    // it was requested.
    downloads->setLimits(c.limits);
    // Captures `i` by value, since the loop variable is gone when a later frame calls this.
    auto done = [i](const engine::DownloadResult& r) {
      outcomes[i].result = r;
      outcomes[i].done = true;
    };
    if (c.image)
      downloads->getImage(c.url, 1, done);
    else
      downloads->getText(c.url, 1, done);
  }
  // A rate of 0 follows the browser's animation frames; the last 0 makes this call return instead
  // of simulating an endless loop.
  emscripten_set_main_loop_arg(frame, nullptr, 0, 0);
  return 0;
}
