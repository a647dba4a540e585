#pragma once
// How the downloads (downloads.h) reach the network: the platform's HTTP client under the
// bounds and rules that Downloads keeps the same everywhere (which schemes, which failures,
// which diagnostics, the order of the callbacks, the decoding of pictures). The desktop's is
// libcurl (backend/desktop/curl_transport.h). Called on the thread that owns the Downloads,
// except wake().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct DownloadLimits;

/// A URL as the transport reads it.
struct UrlParts {
  std::string scheme;              ///< lower case
  std::string withoutCredentials;  ///< the URL with no "user:password@" part, for diagnostics
};

/// How a transfer ended.
struct HttpOutcome {
  enum class End {
    Complete,          ///< a response came (whatever its status); `body` holds it
    TooLarge,          ///< the body (declared or counted) went past the transfer's maxBytes
    TooManyRedirects,  ///< past the limits' maxRedirects
    LeftHttps,         ///< a transfer that started on https was redirected to another scheme
    Failed,            ///< anything else: `detail` says what, in the transport's words
  };
  End end = End::Failed;
  long status = 0;     ///< HTTP status of the last response, 0 when none came
  std::string body;    ///< Complete: the body exactly as received
  std::string detail;  ///< Failed: a short reason
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  /// Reads the URL's scheme and its form without credentials; nullopt when it does not parse.
  virtual std::optional<UrlParts> parseUrl(const std::string& url) const = 0;

  /// Starts a GET of `url` under `id` with the limits' time, redirect and speed bounds and
  /// certificate rules: http and https only (http only when limits.allowHttp), redirects to
  /// https only when `httpsOnly`, at most `maxBytes` of body, nothing inflated. False with
  /// *reason set when it cannot be started; nothing is reported for it then.
  virtual bool start(std::uint64_t id, const std::string& url, std::size_t maxBytes, bool httpsOnly,
                     const DownloadLimits& limits, std::string* reason) = 0;

  /// Drops a transfer; nothing is reported for it. Unknown ids are ignored.
  virtual void cancel(std::uint64_t id) = 0;

  /// Transfers started and not reported yet.
  virtual bool busy() const = 0;

  using Ended = std::function<void(std::uint64_t id, HttpOutcome&& outcome)>;

  /// Moves the transfers on, taking in at most `receiveBudget` body bytes in all (the rest
  /// waits for a later call). With `waitMs` > 0, first waits up to that long for network
  /// activity or wake(). Reports each transfer that ended through `ended`, once; it is
  /// forgotten then.
  virtual void pump(int waitMs, std::size_t receiveBudget, const Ended& ended) = 0;

  /// Ends a wait in pump() early. Callable from any thread.
  virtual void wake() = 0;
};

}  // namespace engine
