#pragma once
// The browser's downloads: the page's fetch() under the same bounds as the desktop's
// transport. Bytes are counted as the body streams in and a transfer past its maxBytes is
// aborted there; a declared Content-Length past it is refused before the body. The time
// limits (connection: until the response's headers; total; the low-speed cut) run on the
// page's timers. A transfer that started on https and ended anywhere else is LeftHttps.
// The browser follows redirects itself (at most 20, its own bound): maxRedirects cannot be
// held lower there, and the response does not tell how many there were.
//
// One thread: the page's. The promises settle between animation frames; pump() hands the
// transfers that ended since to the downloads, on the frame. pump() never waits (a page's
// thread may not block): its waitMs is ignored and wake() does nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/http_transport.h"

namespace engine::web {

class FetchTransport final : public HttpTransport {
 public:
  FetchTransport();
  ~FetchTransport() override;
  FetchTransport(const FetchTransport&) = delete;
  FetchTransport& operator=(const FetchTransport&) = delete;

  std::optional<UrlParts> parseUrl(const std::string& url) const override;
  bool start(std::uint64_t id, const std::string& url, std::size_t maxBytes, bool httpsOnly,
             const DownloadLimits& limits, std::string* reason) override;
  void cancel(std::uint64_t id) override;
  bool busy() const override;
  void pump(int waitMs, std::size_t receiveBudget, const Ended& ended) override;
  void wake() override {}

 private:
  int handle_ = 0;  ///< this transport's table of transfers on the page's side
};

}  // namespace engine::web
