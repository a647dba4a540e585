#pragma once
// The desktop's HTTP client for the downloads: one libcurl multi handle, polled by
// Downloads::poll on the frame thread.
#include <map>
#include <memory>

#include "engine/http_transport.h"

namespace engine::desktop {

class CurlTransport final : public HttpTransport {
 public:
  CurlTransport();
  /// Drops every transfer.
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  std::optional<UrlParts> parseUrl(const std::string& url) const override;
  bool start(std::uint64_t id, const std::string& url, std::size_t maxBytes, bool httpsOnly,
             const DownloadLimits& limits, std::string* reason) override;
  void cancel(std::uint64_t id) override;
  bool busy() const override;
  void pump(int waitMs, std::size_t receiveBudget, const Ended& ended) override;
  void wake() override;

 private:
  struct Easy;
  static std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* easy);
  void drop(Easy& easy);

  void* multi_ = nullptr;  // CURLM*
  std::size_t receiveBudget_ = 0;  // body bytes the current pump() may still take in
  std::map<std::uint64_t, std::unique_ptr<Easy>> transfers_;
};

}  // namespace engine::desktop
