#pragma once
// The listening socket and its accept loop: each admitted connection is served on a thread
// of its own (a small stack; the table bounds how many there are), so a slow or silent
// client holds only its own thread and never delays another's answer.
#include <atomic>
#include <string>

#include "connection.h"
#include "connection_table.h"

namespace promo {

class Server {
 public:
  /// `shared.site` and `shared.tls` must outlive the server; its table is the server's own.
  explicit Server(Shared shared);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// Binds `host` (an address or "localhost") and `port` (0: a free one) and listens.
  /// Returns the port, or 0 with `error` set to one line.
  int listen(const std::string& host, int port, std::string& error);

  /// Accepts and serves until stop(), then ends every connection and returns once all have
  /// ended. False when accepting failed for good.
  bool run();

  /// Makes run() return; callable from any thread, once or more.
  void stop();

 private:
  void refuseAtOnce(int fd);
  bool spawn(int fd, std::uint64_t id);

  Shared shared_;
  ConnectionTable table_;
  int listener_ = -1;
  int wake_ = -1;  ///< an eventfd that stop() signals
};

}  // namespace promo
