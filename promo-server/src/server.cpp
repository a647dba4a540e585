/*
 * Accepts TCP connections and gives each admitted one a detached thread that runs
 * serveConnection(). listen() has to succeed before run(), which polls the listening socket
 * together with an eventfd; stop() writes to that eventfd to end the loop. The connection table
 * decides who is admitted, and because the threads are never joined, run() uses the same table to
 * wait for them. The threads read `shared_` through a pointer, so the server must stay in place
 * while they live.
 */
#include "server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "address.h"

namespace promo {

namespace {

/// A connection thread's stack: the deepest call (a TLS handshake) needs well under this.
constexpr std::size_t kThreadStack = 512 * 1024;

// The text is the key under which the table counts a client. An address family other than IPv4 and
// IPv6 gives an empty string.
std::string clientAddress(const sockaddr_storage& peer) {
  char text[INET6_ADDRSTRLEN] = "";
  if (peer.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET6) {
    const in6_addr& address = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    // An IPv4 client on an IPv6 socket appears as a mapped address whose last four bytes, from
    // index 12, are the IPv4 address.
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
      inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text);  // one client, one key
    } else {
      inet_ntop(AF_INET6, &address, text, sizeof text);
    }
  }
  return text;
}

// What a new thread needs, passed on the heap because spawn() may return before the thread reads
// it.
struct Job {
  const Shared* shared;
  int fd;
  std::uint64_t id;
};

void* connectionThread(void* argument) {
  // Copied and freed first, so the allocation does not last as long as the connection.
  const Job job = *static_cast<Job*>(argument);
  delete static_cast<Job*>(argument);
  serveConnection(*job.shared, job.fd, job.id);
  return nullptr;
}

}  // namespace

// `shared_` is declared before `table_` and so is initialised first, which lets the table take its
// limits from it.
Server::Server(Shared shared) : shared_(std::move(shared)), table_(shared_.limits.connections, shared_.limits.perClient) {
  shared_.table = &table_;
  // Non-blocking, so that stop() can never hang in its write.
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Server::~Server() {
  if (listener_ >= 0) ::close(listener_);
  if (wake_ >= 0) ::close(wake_);
}

int Server::listen(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const std::string bare = bareHost(host);
  if (const int rc = ::getaddrinfo(bare.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = "cannot listen on " + host + ": " + gai_strerror(rc);
    return 0;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
  // The message is prepared before the first attempt and each failed bind or listen adds its
  // reason. It is therefore filled on success too: callers must go by the returned port.
  error = "cannot listen on " + host + (port != 0 ? ":" + std::to_string(port) : std::string());
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      // Read before close(), which may change errno.
      error += std::string(": ") + std::strerror(errno);
      ::close(fd);
      continue;
    }
    // With port 0 the system picks the port, so the real one is read back from the socket.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    listener_ = fd;
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  }
  return 0;
}

bool Server::run() {
  if (listener_ < 0 || wake_ < 0) return false;
  bool ok = true;
  while (true) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // The eventfd is never read, so it stays ready once signalled: a stop() that comes before
    // run() still ends it at once.
    if (waits[1].revents != 0) break;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Linux does not pass the listener's non-blocking flag on to accepted sockets, and the streams
    // need it, so it is asked for here.
    const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors or memory: a connection ending frees some; try again shortly.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const std::uint64_t id = table_.admit(fd, clientAddress(peer));
    if (id == 0) {
      refuseAtOnce(fd);
      continue;
    }
    if (!spawn(fd, id)) {
      // Without this the table would keep an entry that no thread serves.
      table_.remove(id);
      refuseAtOnce(fd);
    }
  }
  // The threads still use `shared_` and the table, so returning before the table is empty would
  // let the owner destroy both under them.
  table_.shutDownAll();
  table_.waitUntilEmpty();
  return ok;
}

void Server::stop() {
  if (wake_ < 0) return;
  const std::uint64_t one = 1;
  // The write can only find the counter full when it is already signalled, so its result does not
  // matter.
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

bool Server::spawn(int fd, std::uint64_t id) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kThreadStack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto job = std::make_unique<Job>(Job{&shared_, fd, id});
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, connectionThread, job.get()) == 0;
  pthread_attr_destroy(&attributes);
  // From here the thread owns the job. release() only forgets the pointer, so it is no matter if
  // the thread has already deleted it.
  if (started) job.release();
  return started;
}

void Server::refuseAtOnce(int fd) {
  // Every connection in the way is busy answering: say so without waiting on the client.
  if (!shared_.tls) {
    static constexpr char busy[] =
        "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] auto sent = ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  ::close(fd);
}

}  // namespace promo
