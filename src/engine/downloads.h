#pragma once
// Web downloads for the world: text and images over http(s), driven by the platform's
// transport (http_transport.h), which the world polls once per frame. Every member is called
// from the thread that owns the object (the frame thread), and callbacks run on that thread
// inside poll(). Given Workers, image bodies are decoded there: the decoded picture waits in
// the transfer's mailbox until a poll() on the owning thread picks it up and runs the
// callback. The bounds, the failures, their diagnostics and the order of the callbacks are
// the same on every platform.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/image_check.h"

namespace engine {

class HttpTransport;
struct HttpOutcome;
class Workers;

/// Bounds applied to each transfer; a transfer that hits one fails with a short reason.
struct DownloadLimits {
  std::size_t maxTextBytes = 64 * 1024;        ///< body bytes, counted as they arrive
  std::size_t maxImageBytes = 8 * 1024 * 1024; ///< body bytes of an image download
  long maxRedirects = 3;
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;                 ///< whole transfer, redirects included
  long lowSpeedBytesPerSecond = 64;            ///< slower than this for lowSpeedSeconds: cut
  long lowSpeedSeconds = 10;
  /// https is always allowed; http only when set; no other scheme, also not after a redirect.
  /// A transfer that starts on https follows redirects to https only.
  bool allowHttp = true;
  /// A CA file trusted for certificate checks in addition to the system's certificates (the
  /// desktop's; a browser keeps its own). Certificate and host name checks are always on.
  std::string caFile;
  /// Pixels, each of width and height. Promotion pictures are shown at most about 1000 pixels
  /// on a side; a picture of 2048x2048 decodes to 16 MB of RGBA.
  int maxImageSide = 2048;
  /// Body bytes taken in by one poll(), all transfers together: a picture that is all there
  /// at once (a fast network, loopback) is taken in over a few frames, not copied in one.
  std::size_t receiveBytesPerPoll = 256 * 1024;
};

/// Decoded picture: RGBA8, row 0 is the top row, rows packed (width * 4 bytes each). A
/// downloaded one comes with its runtime image id set, ready to be drawn as it is.
using Image = RuntimeImage;

struct DownloadResult {
  /// false: connection failure, a bound hit, HTTP status >= 400, or (images) not a decodable
  /// PNG/JPEG within the size bounds.
  bool ok = false;
  long status = 0;    ///< HTTP status of the last response, 0 when none came
  std::string body;   ///< text downloads: the body exactly as received
  std::shared_ptr<const Image> image;  ///< image downloads when ok; its id is set
  std::string error;  ///< a short reason when !ok
};

using DownloadOwner = std::uint64_t;  ///< the id of the behaviour that asked

class Downloads {
 public:
  /// `transport`: the platform's HTTP client (not null). `decoder`: turns image bodies into pictures.
  /// `decoders`: where they are decoded; it must outlive this object. Without one (tools,
  /// tests of the transfers themselves) they are decoded inside poll().
  Downloads(std::unique_ptr<HttpTransport> transport, ImageDecoder decoder, DownloadLimits limits = {},
            Workers* decoders = nullptr);
  /// Cancels every transfer, decodes under way included; runs no callbacks.
  virtual ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  using Done = std::function<void(const DownloadResult&)>;

  /// Starts a download and returns its id (never 0). The callback runs exactly once, from a
  /// later poll(), unless the transfer is cancelled first. A URL that cannot be started (bad
  /// scheme, malformed) also reports its failure from the next poll(), never from here.
  std::uint64_t getText(const std::string& url, DownloadOwner owner, Done done);
  std::uint64_t getImage(const std::string& url, DownloadOwner owner, Done done);

  /// Drops that owner's transfers, finished or not; their callbacks never run.
  void cancelOwner(DownloadOwner owner);
  /// Drops one transfer; its callback never runs. Unknown ids are ignored.
  void cancel(std::uint64_t id);

  /// Drives transfers, picks up finished decodes and runs the callbacks of finished transfers
  /// on the calling thread, in the order their bodies arrived. If transfers are in flight and
  /// none has finished yet, first waits up to waitMs for network activity or a decode to
  /// finish; then, within what is left of waitMs, for every decode under way, so a waiting
  /// poll hands over what a poll that decoded in place would have. Callbacks may start
  /// downloads, cancel owners, or destroy this object. Downloads started by a callback report
  /// from a later poll().
  void poll(int waitMs = 0);

  /// Transfers whose callback has not run yet and that are not cancelled (decoding included).
  std::size_t inFlight() const;
  /// Of them, the images whose body has arrived and is being decoded.
  std::size_t decoding() const;

  const DownloadLimits& limits() const;
  /// Applies to downloads started afterwards.
  void setLimits(const DownloadLimits& limits);

 private:
  struct Transfer;
  struct DecodeBoard;
  enum class Kind { Text, Image };
  std::uint64_t start(const std::string& url, DownloadOwner owner, Done done, Kind kind);
  void ended(std::uint64_t id, HttpOutcome&& outcome);
  void fail(Transfer& transfer, const std::string& reason);
  void dropTransfer(std::uint64_t id);
  void startDecode(Transfer& transfer, std::string body);
  /// Moves the transfers whose decode has finished to finished; true when one did.
  bool collectDecoded();
  bool anyFinished() const;
  /// Waits up to waitMs until every decode under way has finished (network activity is not
  /// watched).
  void waitForDecodes(int waitMs);

  DownloadLimits limits_;
  std::unique_ptr<HttpTransport> transport_;
  ImageDecoder decoder_;
  Workers* decoders_ = nullptr;
  std::shared_ptr<DecodeBoard> board_;  // shared with the decode jobs
  std::uint64_t nextId_ = 1;
  std::uint64_t finishCounter_ = 0;  // orders callbacks by completion
  std::map<std::string, std::string> lastFailure_;  // address -> reason last logged
  std::vector<std::unique_ptr<Transfer>> transfers_;  // started, callback not yet run
  std::shared_ptr<bool> alive_;                       // false once destroyed (poll checks it)
};

}  // namespace engine
