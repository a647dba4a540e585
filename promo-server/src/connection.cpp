#include "connection.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "http_head.h"

namespace promo {

namespace {

/// The request path as it may appear in a log line: control bytes (a decoded %0a, %00, ...)
/// are written as \xNN so a request cannot forge or split log lines.
std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class Connection {
 public:
  Connection(const Shared& shared, int fd, std::uint64_t id)
      : shared_(shared), fd_(fd), id_(id), stream_(shared.tls ? tlsStream(fd, shared.tls) : plainStream(fd)) {}

  ~Connection() {
    stream_.reset();
    shared_.table->remove(id_);
    ::close(fd_);
  }

  void run() {
    if (stream_->start(Clock::now() + shared_.limits.head) != Io::Done) return;
    while (true) {
      shared_.table->setAnswering(id_, false);
      std::size_t end = 0;
      if (!readHead(end)) return;
      shared_.table->setAnswering(id_, true);
      ParsedHead parsed = parseHead(std::string_view(pending_).substr(0, end));
      pending_.erase(0, end);
      if (parsed.status != 0) {
        refuse(parsed.status);
        return;
      }
      const RequestHead& request = parsed.head;
      Response res = answer(*shared_.site, request);
      // A body is never read: the answer goes back at once and the connection closes, so
      // what the client still sends is never held (nor inflated).
      const bool bodyFollows = request.hasBody();
      if (bodyFollows || !request.keepAlive()) res.close = true;
      const bool sent = send(res, request.method == "HEAD");
      if (shared_.log) shared_.log(request.method + " " + printable(request.path) + " " + std::to_string(res.status));
      if (!sent) return;
      if (res.close) {
        closeGently(bodyFollows);
        return;
      }
    }
  }

 private:
  /// Reads until `pending_` holds a whole head (its length in `end`). False when the client
  /// left, stayed silent past the idle time or was too slow or too long with its head (the
  /// last two are answered 408 and 431).
  bool readHead(std::size_t& end) {
    const Clock::time_point idleDeadline = Clock::now() + shared_.limits.idle;
    Clock::time_point headDeadline = Clock::now() + shared_.limits.head;
    bool started = !pending_.empty();  // a pipelined request's bytes are already here
    char chunk[8192];
    while (true) {
      if (const auto found = headEnd(pending_)) {
        if (*found <= kMaxHeadBytes) {
          end = *found;
          return true;
        }
        refuse(431);
        return false;
      }
      if (pending_.size() > kMaxHeadBytes) {
        refuse(431);
        return false;
      }
      std::size_t got = 0;
      const Io io = stream_->read(chunk, sizeof chunk, got, started ? headDeadline : idleDeadline);
      if (io == Io::TimedOut && started) refuse(408);
      if (io != Io::Done) return false;
      if (!started) {
        started = true;
        headDeadline = Clock::now() + shared_.limits.head;
      }
      pending_.append(chunk, got);
    }
  }

  /// Answers a request that cannot be served (a malformed or oversized head, a timeout) and
  /// closes: what follows it on the connection cannot be trusted to start a request.
  void refuse(int status) {
    Response res;
    res.setText(status, std::string(reasonPhrase(status)) + "\n", "text/plain");
    res.close = true;
    if (send(res, false)) closeGently(true);
  }

  /// Writes the head and body. False when the client stopped taking bytes or the file could
  /// not be read to its promised length.
  bool send(const Response& res, bool headOnly) {
    const int keepAlive = static_cast<int>(std::max<long long>(1, shared_.limits.idle.count() / 1000));
    std::string out = headText(res, std::time(nullptr), keepAlive);
    if (!headOnly && res.status != 204 && res.status != 304) {
      std::vector<char> buffer;
      for (const BodyPiece& piece : res.body) {
        out += piece.text;
        if (piece.length == 0) continue;
        if (stream_->write(out, shared_.limits.stall) != Io::Done) return false;
        out.clear();
        if (!res.file || !sendSlice(res.file->fd(), piece.offset, piece.length, buffer)) return false;
      }
    }
    return out.empty() || stream_->write(out, shared_.limits.stall) == Io::Done;
  }

  bool sendSlice(int fd, std::uint64_t offset, std::uint64_t length, std::vector<char>& buffer) {
    buffer.resize(64 * 1024);
    while (length > 0) {
      const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
      const ssize_t n = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(offset));
      if (n <= 0) return false;  // the file shrank under us: the promised length cannot be kept
      if (stream_->write(std::string_view(buffer.data(), static_cast<std::size_t>(n)), shared_.limits.stall) != Io::Done)
        return false;
      offset += static_cast<std::uint64_t>(n);
      length -= static_cast<std::uint64_t>(n);
    }
    return true;
  }

  /// Ends the sending side. With `unread` bytes possibly still coming (a body, a bad head),
  /// a little more is read and dropped first: closing on unread bytes resets the connection,
  /// and the client could lose the answer it was sent.
  void closeGently(bool unread) {
    stream_->finish();
    if (!unread) return;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
    char sink[8192];
    std::size_t dropped = 0;
    std::size_t got = 0;
    while (dropped < 1024 * 1024 && stream_->read(sink, sizeof sink, got, deadline) == Io::Done) dropped += got;
  }

  const Shared& shared_;
  const int fd_;
  const std::uint64_t id_;
  std::unique_ptr<Stream> stream_;
  std::string pending_;  ///< bytes received and not yet used: the head being read, pipelined requests
};

}  // namespace

void serveConnection(const Shared& shared, int fd, std::uint64_t id) {
  Connection connection(shared, fd, id);
  connection.run();
}

}  // namespace promo
