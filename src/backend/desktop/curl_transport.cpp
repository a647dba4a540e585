/*
 * Runs HTTP transfers on one curl multi handle. start() registers a transfer under its id, and
 * pump() does the network work: curl calls writeBody with the arriving bytes, and ended transfers
 * leave the map and are reported through the callback. Bodies stay in memory, bounded for each
 * transfer by maxBytes, while one receive budget is shared by all transfers of a pump. The map has
 * no lock, so start, cancel, busy and pump belong on one thread.
 */
#include "backend/desktop/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/downloads.h"
#include "engine/log.h"

namespace engine::desktop {

// The state of one transfer. Curl holds its address (private pointer, write data, error buffer),
// so it lives behind a unique_ptr and must not move or die before its handle. It has no destructor
// that frees the handle: drop() must run before it is erased.
struct CurlTransport::Easy {
  std::uint64_t id = 0;
  CURL* handle = nullptr;
  std::size_t maxBytes = 0;
  bool httpsOnly = false;
  bool overflow = false;
  bool paused = false;            // the pump's receive budget ran out in the middle of it
  std::size_t* budget = nullptr;  // the transport's receive budget
  std::string body;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

std::once_flag curlInitOnce;

void initCurl() {
  // Curl's global setup has to come before its other calls and is done once, however many
  // transports are made.
  std::call_once(curlInitOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

CurlTransport::CurlTransport() {
  initCurl();
  multi_ = curl_multi_init();
  // The object stays usable without a multi handle: start() then fails with a reason, and pump()
  // and wake() do nothing.
  if (!multi_) logEngine("downloads unavailable: cannot create the transfer handle");
}

CurlTransport::~CurlTransport() {
  // Curl wants the easy handles removed before the multi handle is cleaned up.
  for (auto& [id, easy] : transfers_) drop(*easy);
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Gives nothing when curl cannot parse the URL or finds no scheme. The scheme comes back in lower
// case, so HTTPS compares equal to https.
std::optional<UrlParts> CurlTransport::parseUrl(const std::string& url) const {
  CURLU* parsed = curl_url();
  if (!parsed) return std::nullopt;
  std::optional<UrlParts> parts;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) parts = UrlParts{lower(part), ""};
    curl_free(part);
    // Setting a part to null removes it, so the URL read back below carries neither user nor
    // password.
    curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
    char* clean = nullptr;
    if (parts && curl_url_get(parsed, CURLUPART_URL, &clean, 0) == CURLUE_OK && clean)
      parts->withoutCredentials = clean;
    curl_free(clean);
  }
  curl_url_cleanup(parsed);
  return parts;
}

// Curl's body callback: returning the number of bytes offered accepts them, and another number
// aborts the transfer, apart from the special pause value.
std::size_t CurlTransport::writeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* easy = static_cast<Easy*>(user);
  const size_t bytes = size * count;
  // Only a used-up budget pauses, so the block that crosses the limit is still taken whole: with
  // 1000 left and 16000 arriving, the budget drops to 0 and the next block has to wait.
  if (*easy->budget == 0) {
    // curl keeps these bytes and hands them over again once the next pump() resumes it.
    easy->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  *easy->budget -= std::min(*easy->budget, bytes);
  // The stored body never exceeds maxBytes, so this subtraction cannot wrap, as adding the sizes
  // could. With a bound of 100 and 90 stored, 10 more bytes pass and 11 do not.
  if (bytes > easy->maxBytes - easy->body.size()) {
    easy->overflow = true;
    return 0;  // makes curl abort the transfer with CURLE_WRITE_ERROR
  }
  if (easy->body.empty()) {
    // A declared length (within the bound) is room made once, not a string grown and copied
    // again and again while a picture arrives.
    curl_off_t declared = -1;
    if (curl_easy_getinfo(easy->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0 &&
        static_cast<std::size_t>(declared) <= easy->maxBytes)
      easy->body.reserve(static_cast<std::size_t>(declared));
  }
  easy->body.append(data, bytes);
  return bytes;
}

bool CurlTransport::start(std::uint64_t id, const std::string& url, std::size_t maxBytes, bool httpsOnly,
                          const DownloadLimits& limits, std::string* reason) {
  auto easy = std::make_unique<Easy>();
  Easy& t = *easy;
  t.id = id;
  t.maxBytes = maxBytes;
  t.httpsOnly = httpsOnly;
  t.budget = &receiveBudget_;
  if (!multi_ || !(t.handle = curl_easy_init())) {
    *reason = "cannot create a transfer";
    return false;
  }
  const char* protocols = limits.allowHttp ? "http,https" : "https";
  // httpsOnly narrows the redirects, not the first request, which follows allowHttp. A redirect to
  // http then fails as an unsupported protocol, which pump() reports as LeftHttps.
  const char* redirectProtocols = httpsOnly ? "https" : protocols;
  CURL* e = t.handle;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransport::writeBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  // Keeps curl from using signals for its timeouts, which does not go well with threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Ends a transfer that stays below this speed for that many seconds; the check is left off
  // unless both values are positive.
  if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedSeconds > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  }
  // A declared Content-Length over the bound fails before the body; undeclared lengths are
  // counted in writeBody.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  // No Accept-Encoding is sent and nothing is inflated: the bound counts the bytes we keep.
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes curl check that the certificate names the host being contacted.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, "LaundryDay/1");

  // The handle was not added, so it is freed directly; drop() would first try to remove it from
  // the multi handle.
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    curl_easy_cleanup(e);
    *reason = "cannot start the transfer";
    return false;
  }
  // Moving the pointer leaves the Easy where it is, so the addresses given to curl above stay
  // valid.
  transfers_[id] = std::move(easy);
  return true;
}

void CurlTransport::drop(Easy& easy) {
  if (!easy.handle) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy.handle);
  curl_easy_cleanup(easy.handle);
  // Clearing the handle makes a second drop() harmless.
  easy.handle = nullptr;
}

// An unknown or already ended id is ignored, and a cancelled transfer gets no Ended callback.
void CurlTransport::cancel(std::uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  drop(*it->second);
  transfers_.erase(it);
}

bool CurlTransport::busy() const { return !transfers_.empty(); }

void CurlTransport::pump(int waitMs, std::size_t receiveBudget, const Ended& ended) {
  auto* multi = static_cast<CURLM*>(multi_);
  // With nothing to transfer this returns at once, without spending waitMs.
  if (!multi || transfers_.empty()) return;
  receiveBudget_ = receiveBudget;
  // Resuming may hand over the bytes held back at once (into this pump's budget); a transfer
  // may even finish here, which the perform below reports.
  for (auto& [id, easy] : transfers_) {
    if (!easy->paused) continue;
    // Cleared before resuming, because curl may call writeBody from inside curl_easy_pause and
    // that call may set it again.
    easy->paused = false;
    curl_easy_pause(easy->handle, CURLPAUSE_CONT);
  }
  if (waitMs > 0) curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);  // wake() ends it early
  int running = 0;
  curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Easy* t = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
    if (!t) continue;
    const auto code = message->data.result;
    HttpOutcome outcome;
    curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    // Tested first: a transfer stopped by writeBody ends with a plain write error and would
    // otherwise count as Failed.
    if (t->overflow || code == CURLE_FILESIZE_EXCEEDED) {
      outcome.end = HttpOutcome::End::TooLarge;
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
      outcome.end = HttpOutcome::End::TooManyRedirects;
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL && t->httpsOnly) {
      outcome.end = HttpOutcome::End::LeftHttps;
    } else if (code != CURLE_OK) {
      outcome.end = HttpOutcome::End::Failed;
      outcome.detail = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
    } else {
      // Complete speaks only of the transfer: a 404 answer also ends here, with its page as the
      // body, so the receiver has to look at the status.
      outcome.end = HttpOutcome::End::Complete;
      outcome.body = std::move(t->body);
    }
    const std::uint64_t id = t->id;
    auto it = transfers_.find(id);
    drop(*it->second);
    transfers_.erase(it);  // t is gone from here on
    // Called once the transfer is out of the map, so the callback may start or cancel others: this
    // loop walks curl's message queue, not the map.
    ended(id, std::move(outcome));
  }
}

// Curl allows this call from another thread while pump() waits; with no wait under way, the next
// one returns at once.
void CurlTransport::wake() {
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

}  // namespace engine::desktop
