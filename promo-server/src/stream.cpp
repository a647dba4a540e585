/*
 * Carries a connection's bytes over a non-blocking socket, directly or through OpenSSL. Both
 * stream kinds try the call first and go to waitFor() only when the socket is not ready, then try
 * again. Reads and the handshake run against one fixed deadline, while writes get a fresh one for
 * each wait. start() must return Done before a TLS stream is read or written, since it is what
 * reports a failed setup.
 */
#include "stream.h"

#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace promo {

namespace {

/// Waits until `fd` is ready for `events` (or hung up, so the next call sees the end).
Io waitFor(int fd, short events, Clock::time_point deadline) {
  while (true) {
    // Worked out anew on each pass, so signals that interrupt poll() do not lengthen the wait. The
    // cast drops fractions, so less than a millisecond left counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Io::TimedOut;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    // A hang-up or socket error also counts as Done, leaving the following call to report it;
    // POLLNVAL means the descriptor is not open.
    if (n > 0) return (p.revents & POLLNVAL) ? Io::Failed : Io::Done;
    if (n == 0) return Io::TimedOut;
    if (errno != EINTR) return Io::Failed;
  }
}

class PlainStream final : public Stream {
 public:
  explicit PlainStream(int fd) : fd_(fd) {}

  Io start(Clock::time_point) override { return Io::Done; }

  // Bytes that are already there are returned even when the deadline has passed, because the
  // deadline is checked only while waiting.
  Io read(char* into, std::size_t size, std::size_t& got, Clock::time_point deadline) override {
    while (true) {
      const ssize_t n = ::recv(fd_, into, size, 0);
      if (n > 0) {
        got = static_cast<std::size_t>(n);
        return Io::Done;
      }
      if (n == 0) return Io::Closed;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno == ECONNRESET ? Io::Closed : Io::Failed;
      if (const Io waited = waitFor(fd_, POLLIN, deadline); waited != Io::Done) return waited;
    }
  }

  Io write(std::string_view data, Clock::duration stall) override {
    // send() may take only a part: if 4000 of 10000 bytes go out, the loop continues with the
    // other 6000.
    while (!data.empty()) {
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n > 0) {
        data.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno == EPIPE || errno == ECONNRESET ? Io::Closed : Io::Failed;
      // The time counts from this wait, not from the start of the write, so a slow client that
      // keeps taking bytes is not cut off.
      if (const Io waited = waitFor(fd_, POLLOUT, Clock::now() + stall); waited != Io::Done) return waited;
    }
    return Io::Done;
  }

  // Only the write half is closed; the socket can still be read.
  void finish() override { ::shutdown(fd_, SHUT_WR); }

 private:
  int fd_;
};

class TlsStream final : public Stream {
 public:
  TlsStream(int fd, SSL_CTX* context) : fd_(fd), ssl_(SSL_new(context)) {
    // A failure leaves `ssl_` null, as a constructor has no result to return; start() turns that
    // into Failed.
    if (ssl_ && SSL_set_fd(ssl_, fd) != 1) {
      SSL_free(ssl_);
      ssl_ = nullptr;
    }
  }
  ~TlsStream() override {
    if (ssl_) SSL_free(ssl_);
    // OpenSSL's error queue belongs to the thread, not the connection, so leftovers are cleared.
    ERR_clear_error();
  }

  Io start(Clock::time_point deadline) override {
    if (!ssl_) return Io::Failed;
    return retry([&] { return SSL_accept(ssl_); }, [&] { return deadline; });
  }

  Io read(char* into, std::size_t size, std::size_t& got, Clock::time_point deadline) override {
    // SSL_read takes an int, so a larger buffer is filled only up to INT_MAX.
    const int wanted = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    int n = 0;
    const Io io = retry([&] { return n = SSL_read(ssl_, into, wanted); }, [&] { return deadline; });
    if (io == Io::Done) got = static_cast<std::size_t>(n);
    return io;
  }

  Io write(std::string_view data, Clock::duration stall) override {
    while (!data.empty()) {
      const int wanted = static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX));
      int n = 0;
      // The second lambda is called again before each wait, which renews the stall time; in
      // start() and read() it returns the same fixed moment.
      const Io io = retry([&] { return n = SSL_write(ssl_, data.data(), wanted); }, [&] { return Clock::now() + stall; });
      if (io != Io::Done) return io;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return Io::Done;
  }

  void finish() override {
    // OpenSSL does not allow SSL_shutdown before the handshake is complete.
    if (ssl_ && SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);  // sends close_notify; the answer is not awaited
    ERR_clear_error();
    ::shutdown(fd_, SHUT_WR);
  }

 private:
  /// Calls `attempt` (an SSL call) until it succeeds, waiting for the socket as OpenSSL asks,
  /// each wait ending at `deadline()`.
  template <typename Attempt, typename Deadline>
  Io retry(Attempt attempt, Deadline deadline) {
    while (true) {
      const int result = attempt();
      if (result > 0) return Io::Done;
      // SSL_get_error also looks at the thread's error queue, so it must come straight after the
      // attempt, and the queue is emptied before the next one.
      const int error = SSL_get_error(ssl_, result);
      ERR_clear_error();
      Io waited;
      // The wait follows what OpenSSL asks for, not the kind of call: a read may have to send
      // first and a write may have to receive.
      if (error == SSL_ERROR_WANT_READ) {
        waited = waitFor(fd_, POLLIN, deadline());
      } else if (error == SSL_ERROR_WANT_WRITE) {
        waited = waitFor(fd_, POLLOUT, deadline());
      } else {
        // ZERO_RETURN is the client's close_notify; SYSCALL covers a connection that ended without
        // one.
        return error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL ? Io::Closed : Io::Failed;
      }
      if (waited != Io::Done) return waited;
    }
  }

  int fd_;
  SSL* ssl_;
};

}  // namespace

std::unique_ptr<Stream> plainStream(int fd) { return std::make_unique<PlainStream>(fd); }

std::unique_ptr<Stream> tlsStream(int fd, SSL_CTX* context) { return std::make_unique<TlsStream>(fd, context); }

std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> tlsContext(const std::string& certificateFile, const std::string& keyFile,
                                                       std::string& error) {
  std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  // The steps stop at the first failure. The last one checks that the private key belongs to the
  // certificate.
  if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
      SSL_CTX_use_certificate_chain_file(context.get(), certificateFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(context.get()) != 1) {
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    error = "cannot set up TLS with " + certificateFile + ": " + text;
    return {nullptr, SSL_CTX_free};
  }
  // Partial writes let SSL_write return once some data is out, so write() sees progress and renews
  // its stall time. The other mode lifts the demand that a repeated write use the same buffer
  // address.
  SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return context;
}

}  // namespace promo
