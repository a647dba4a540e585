/*
 * Carries downloads over the page's own fetch, reached through calls that share one handle, opened
 * in the constructor and closed in the destructor. start() and cancel() name a transfer by its id;
 * finished ones wait on the page's side until pump() collects them and passes each outcome to the
 * callback.
 */
#include "backend/web/fetch_transport.h"

#include <vector>

#include "backend/web/page_calls.h"
#include "engine/downloads.h"

namespace engine::web {

// The page's side reports how a transfer ended with these numbers (web_library.js).
static_assert(static_cast<int>(HttpOutcome::End::Complete) == 0);
static_assert(static_cast<int>(HttpOutcome::End::TooLarge) == 1);
static_assert(static_cast<int>(HttpOutcome::End::TooManyRedirects) == 2);
static_assert(static_cast<int>(HttpOutcome::End::LeftHttps) == 3);
static_assert(static_cast<int>(HttpOutcome::End::Failed) == 4);

FetchTransport::FetchTransport() : handle_(ld_fetch_open()) {}

FetchTransport::~FetchTransport() { ld_fetch_close(handle_); }

std::optional<UrlParts> FetchTransport::parseUrl(const std::string& url) const {
  // The page's URL parser percent-encodes what it must: the clean form can be longer.
  std::vector<char> scheme(url.size() + 1), clean(url.size() * 3 + 16);
  // A byte can grow to three characters when percent-encoded: a 10-character address gets 46 bytes
  // here and 11 for its scheme.
  if (!ld_fetch_parse(url.c_str(), scheme.data(), int(scheme.size()), clean.data(), int(clean.size())))
    return std::nullopt;
  return UrlParts{scheme.data(), clean.data()};
}

bool FetchTransport::start(std::uint64_t id, const std::string& url, std::size_t maxBytes, bool httpsOnly,
                           const DownloadLimits& limits, std::string* reason) {
  // Numbers cross to the page as doubles, which hold whole numbers exactly only up to 2^53; ids
  // must stay within that to come back unchanged.
  if (!ld_fetch_start(handle_, double(id), url.c_str(), double(maxBytes), httpsOnly ? 1 : 0,
                      double(limits.connectTimeoutMs), double(limits.totalTimeoutMs),
                      double(limits.lowSpeedBytesPerSecond), double(limits.lowSpeedSeconds))) {
    if (reason) *reason = "the page cannot fetch";
    return false;
  }
  return true;
}

void FetchTransport::cancel(std::uint64_t id) { ld_fetch_cancel(handle_, double(id)); }

bool FetchTransport::busy() const { return ld_fetch_busy(handle_) != 0; }

void FetchTransport::pump(int, std::size_t receiveBudget, const Ended& ended) {
  std::size_t taken = 0;
  // At least one ended transfer a call, then more while the budget lasts.
  while (taken == 0 || taken < receiveBudget) {
    double id = 0;
    int end = 0, status = 0, detailBytes = 0;
    // Peeking gives the sizes first, so both buffers can be allocated before the take fills them.
    const int bodyBytes = ld_fetch_peek(handle_, &id, &end, &status, &detailBytes);
    if (bodyBytes < 0) return;
    HttpOutcome outcome;
    outcome.end = static_cast<HttpOutcome::End>(end);
    outcome.status = status;
    outcome.body.resize(std::size_t(bodyBytes));
    std::vector<char> detail(std::size_t(detailBytes) + 1);
    ld_fetch_take(handle_, outcome.body.data(), detail.data(), int(detail.size()));
    outcome.detail = detail.data();
    // The extra one makes an empty body count too. With a budget of 100, bodies of 60 and 60 bring
    // this to 61 and then 122, and a third waits for the next call.
    taken += std::size_t(bodyBytes) + 1;
    ended(std::uint64_t(id), std::move(outcome));
  }
}

}  // namespace engine::web
