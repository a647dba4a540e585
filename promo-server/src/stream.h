#pragma once
// A connection's bytes, plain or over TLS, read and written against deadlines: a client that
// sends or takes nothing in time is let go instead of holding the server.
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace promo {

using Clock = std::chrono::steady_clock;

enum class Io {
  Done,      ///< the bytes were read or written
  Closed,    ///< the client closed its side (or the socket was shut down under us)
  TimedOut,  ///< nothing came, or nothing was taken, in time
  Failed,    ///< any other error (a broken TLS record, a reset)
};

/// Does not own the socket: whoever accepted it closes it after the stream is gone.
class Stream {
 public:
  virtual ~Stream() = default;
  /// The TLS handshake, by `deadline`; nothing to do on a plain stream.
  virtual Io start(Clock::time_point deadline) = 0;
  /// Reads what has arrived, at most `size` bytes, waiting until `deadline`; `got` is set
  /// when Done.
  virtual Io read(char* into, std::size_t size, std::size_t& got, Clock::time_point deadline) = 0;
  /// Writes all of `data`, giving up when the client takes nothing for `stall`.
  virtual Io write(std::string_view data, Clock::duration stall) = 0;
  /// Ends the sending side (a TLS close_notify, then the socket's write half), so the client
  /// reads to the end of what was sent.
  virtual void finish() = 0;
};

/// `fd` must be a non-blocking socket.
std::unique_ptr<Stream> plainStream(int fd);
/// A server-side TLS stream over the non-blocking socket `fd` with `context`'s identity.
std::unique_ptr<Stream> tlsStream(int fd, SSL_CTX* context);

/// An SSL_CTX serving the certificate chain and key in the given PEM files (TLS 1.2 and
/// later), or nullptr with `error` set to one line.
std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> tlsContext(const std::string& certificateFile, const std::string& keyFile,
                                                       std::string& error);

}  // namespace promo
