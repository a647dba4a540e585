#pragma once
// One connection's life: its requests in order, each head read within its deadline and
// each answer written back, until the client leaves, stays silent too long or asks to close.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "connection_table.h"
#include "site.h"
#include "stream.h"

namespace promo {

struct Limits {
  std::size_t connections = 1024;  ///< held at once, in all
  std::size_t perClient = 32;      ///< held at once from one address
  /// How long a connection may wait for the first byte of a request (a new connection, or
  /// a kept-alive one between requests).
  std::chrono::milliseconds idle{5000};
  /// How long a whole request head may take from its first byte (the TLS handshake too).
  std::chrono::milliseconds head{10000};
  /// How long a client may take no byte of an answer before it is let go.
  std::chrono::milliseconds stall{10000};
};

/// What every connection shares; lives as long as the server.
struct Shared {
  const Site* site = nullptr;
  Limits limits;
  SSL_CTX* tls = nullptr;  ///< null for plain HTTP
  ConnectionTable* table = nullptr;
  /// Told "METHOD PATH STATUS" per answered request when set (from any connection's thread).
  std::function<void(const std::string&)> log;
};

/// Serves the connection on socket `fd` (non-blocking, admitted to the table as `id`) until
/// it ends, then removes it from the table and closes the socket.
void serveConnection(const Shared& shared, int fd, std::uint64_t id);

}  // namespace promo
