#pragma once
// An HTTP(S) server on 127.0.0.1 for tests, on a free port, served from a background thread.
// Register handlers, then start(); the destructor stops it. With https, a self-signed
// certificate for 127.0.0.1 and localhost is made at run time and caFile() names its PEM.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackServer {
 public:
  explicit LoopbackServer(bool https = false);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  /// Register before start().
  httplib::Server& server() { return *server_; }
  void get(const std::string& pattern, httplib::Server::Handler handler);

  /// Binds to a free port and returns once the server accepts connections.
  void start();

  int port() const { return port_; }
  bool https() const { return https_; }
  /// "http(s)://127.0.0.1:<port>" + path (path starts with '/').
  std::string url(const std::string& path) const;
  /// The certificate's PEM file (https only; empty otherwise).
  const std::string& caFile() const { return caFile_; }

  /// For slow handlers: sleeps up to `duration`; returns false at once when the server is
  /// stopping, so no handler holds the shutdown up.
  bool sleepUnlessStopping(std::chrono::milliseconds duration);
  bool stopping() const { return stopping_; }

 private:
  bool https_;
  std::unique_ptr<httplib::Server> server_;
  std::string caFile_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

/// A port on 127.0.0.1 where nothing listens (a connection to it is refused).
int closedPort();

/// How many file descriptors this process holds open (for tests that nothing leaks one).
int openFdCount();

}  // namespace testsupport
