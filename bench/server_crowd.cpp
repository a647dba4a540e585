// The sample server under a crowd and under hostile requests, measured against the built
// promo-server (the one beside this program unless --server names another):
//
//   crowd     how long a fresh request (connect, GET /probe, the whole answer) takes while
//             N connections are held open from other loopback addresses: kept alive after an
//             answer, silent since connecting, or slow (a header line every 2 s). Whatever
//             the server ends is opened again, so the crowd stays N strong.
//   memory    the server's peak resident memory (VmHWM) over one hostile request, a fresh
//             server for each: a Range of many whole-file ranges of a 2.75 MB file, a POST
//             announcing a 1500 MB body and sending it, a 2.4 MB gzip body that would inflate
//             to 2.4 GB, and the crowd of N itself.
//
//   bench_server_crowd [--server FILE] [--connections N] [--fresh N] [--ranges N]
//                      [--post-mb N] [--bomb-mb N] [crowd] [memory]
//
// Prints a table and ROW lines for scripts/bench. Loopback only; every loop is bounded in
// count and time.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "summary.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  std::string server;
  int connections = 1000;
  int fresh = 60;
  int ranges = 2000;
  int postMb = 1500;
  double bombMb = 2.4;
  bool crowd = true;
  bool memory = true;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// The server as a child process on a free loopback port, stopped at the end.
class ServerRun {
 public:
  ServerRun(const std::string& binary, const fs::path& root, const fs::path& scratch) {
    const fs::path portFile = scratch / "port";
    fs::remove(portFile);
    std::vector<std::string> args{binary, "--root", root.string(), "--port", "0", "--port-file", portFile.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = Clock::now() + 30s;
    while (pid_ > 0 && !fs::exists(portFile) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::ifstream in(portFile);
    in >> port_;
  }
  ~ServerRun() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + 20s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  int port() const { return port_; }
  /// A field of /proc/PID/status in kB ("VmHWM", "VmRSS") or a count ("Threads").
  long status(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

int connectFrom(const std::string& source, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval patience{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

struct Answer {
  int status = 0;
  std::uint64_t bodyBytes = 0;
  bool complete = false;
};

/// Reads one answer by its Content-Length (or to the end of the connection), counting the
/// body without keeping it, until `deadline`.
Answer readAnswer(int fd, Clock::time_point deadline) {
  Answer answer;
  std::string head;
  std::uint64_t length = 0;
  bool headDone = false, byLength = false;
  char chunk[65536];
  while (true) {
    if (headDone && byLength && answer.bodyBytes >= length) {
      answer.complete = true;
      return answer;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return answer;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
      answer.complete = headDone && !byLength;
      return answer;
    }
    if (headDone) {
      answer.bodyBytes += static_cast<std::uint64_t>(n);
      continue;
    }
    head.append(chunk, static_cast<std::size_t>(n));
    const std::size_t end = head.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    headDone = true;
    answer.status = std::atoi(head.c_str() + 9);
    answer.bodyBytes = head.size() - end - 4;
    std::string lower = head.substr(0, end);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (const std::size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
      byLength = true;
      length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
    }
    if (answer.status == 204 || answer.status == 304) byLength = true, length = 0;
  }
}

enum class Kind { Kept, Silent, Slow };
const char* kindName(Kind k) { return k == Kind::Kept ? "kept alive" : k == Kind::Silent ? "silent" : "slow (a line every 2 s)"; }

/// N connections held open against the server, each from its source address, opened again
/// whenever the server ends one; the slow ones are fed a header line every 2 s.
class Crowd {
 public:
  Crowd(int port, Kind kind, int count, bool oneAddress) : port_(port), kind_(kind) {
    for (int i = 0; i < count; ++i) {
      // 8 a client, as a home network of phones and tablets would be, or all from one.
      sources_.push_back(oneAddress ? std::string("127.0.3.1") : "127.0.2." + std::to_string(1 + i / 8));
      fds_.push_back(-1);
      open(static_cast<std::size_t>(i));
    }
    drain(3s);
    keeper_ = std::thread([this] { keepUp(); });
  }
  ~Crowd() {
    done_ = true;
    keeper_.join();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  /// Connections open now (not ended by the server).
  int open() {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (int fd : fds_) count += fd >= 0 && !ended(fd);
    return count;
  }
  int reopened() const { return reopened_; }

 private:
  void open(std::size_t i) {
    fds_[i] = connectFrom(sources_[i], port_);
    if (fds_[i] < 0) return;
    if (kind_ == Kind::Kept) sendAll(fds_[i], "GET /probe HTTP/1.1\r\nHost: x\r\n\r\n");
    if (kind_ == Kind::Slow) sendAll(fds_[i], "GET /probe HTTP/1.1\r\nHost: x\r\n");
  }
  static bool ended(int fd) {
    char sink[4096];
    while (true) {
      const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
      if (n > 0) continue;  // an answer to a kept-alive connection's request: read and dropped
      return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
  }
  /// Reads what the server sent (the kept-alive connections' answers) for up to `time`.
  void drain(Clock::duration time) {
    const auto deadline = Clock::now() + time;
    if (kind_ != Kind::Kept) return;
    std::vector<bool> answered(fds_.size(), false);
    std::size_t count = 0;
    while (count < fds_.size() && Clock::now() < deadline) {
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        char sink[4096];
        if (!answered[i] && (fds_[i] < 0 || ::recv(fds_[i], sink, sizeof sink, MSG_DONTWAIT) > 0)) {
          answered[i] = true;
          ++count;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
  }
  void keepUp() {
    while (!done_) {
      for (int step = 0; step < 20 && !done_; ++step) std::this_thread::sleep_for(100ms);
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < fds_.size() && !done_; ++i) {
        if (fds_[i] < 0 || ended(fds_[i])) {
          if (fds_[i] >= 0) ::close(fds_[i]);
          open(i);
          ++reopened_;
        } else if (kind_ == Kind::Slow) {
          sendAll(fds_[i], "X-Slow: line\r\n");
        }
      }
    }
  }

  const int port_;
  const Kind kind_;
  std::vector<std::string> sources_;
  std::vector<int> fds_;
  std::mutex mutex_;
  std::atomic<bool> done_{false};
  std::atomic<int> reopened_{0};
  std::thread keeper_;
};

struct Latency {
  std::vector<double> answered;  ///< ms
  int unanswered = 0;
  double quantile(double q) const {
    if (answered.empty()) return 0;
    std::vector<double> sorted = answered;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
  }
};

/// Fresh requests from 127.0.0.1, one after another, 20 ms apart; each waits 15 s at most,
/// and after 3 without an answer the rest are skipped.
Latency freshRequests(int port, int count) {
  Latency latency;
  for (int i = 0; i < count && latency.unanswered < 3; ++i) {
    const auto start = Clock::now();
    const int fd = connectFrom("127.0.0.1", port);
    Answer answer;
    if (fd >= 0 && sendAll(fd, "GET /probe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
      answer = readAnswer(fd, start + 15s);
    if (fd >= 0) ::close(fd);
    if (answer.complete && answer.status == 204) {
      latency.answered.push_back(ms(Clock::now() - start));
    } else {
      ++latency.unanswered;
    }
    std::this_thread::sleep_for(20ms);
  }
  return latency;
}

std::string mb(long kilobytes) { return bench::fixed(static_cast<double>(kilobytes) / 1024.0, 1) + " MB"; }

void crowdCases(const Options& opt, const fs::path& root, const fs::path& scratch) {
  std::printf("\n## A fresh request while %d connections are open\n\n", opt.connections);
  std::printf("| crowd | from | median | p95 | slowest | unanswered | crowd open at the end | reopened | server peak memory |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
  struct Case {
    std::optional<Kind> kind;
    bool oneAddress;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{Kind::Kept, false}, Case{Kind::Silent, false},
                        Case{Kind::Slow, false}, Case{Kind::Slow, true}}) {
    ServerRun server(opt.server, root, scratch);
    if (server.port() <= 0) {
      std::printf("the server did not start\n");
      return;
    }
    std::optional<Crowd> crowd;
    if (c.kind) crowd.emplace(server.port(), *c.kind, opt.connections, c.oneAddress);
    std::this_thread::sleep_for(2500ms);  // past the slow crowd's first fed line
    const Latency latency = freshRequests(server.port(), opt.fresh);
    const std::string name = c.kind ? kindName(*c.kind) : "none";
    const std::string from = !c.kind        ? "—"
                             : c.oneAddress ? "one address"
                                            : std::to_string((opt.connections + 7) / 8) + " addresses";
    const int open = crowd ? crowd->open() : 0;
    std::printf("| %s | %s | %.1f ms | %.1f ms | %.1f ms | %d of %zu | %d | %d | %s |\n", name.c_str(), from.c_str(),
                latency.quantile(0.5), latency.quantile(0.95), latency.quantile(1.0), latency.unanswered,
                latency.answered.size() + static_cast<std::size_t>(latency.unanswered), open,
                crowd ? crowd->reopened() : 0, mb(server.status("VmHWM")).c_str());
    std::fflush(stdout);
    if (c.kind && !c.oneAddress) {
      const std::string slowest = latency.unanswered > 0 ? "no answer within 15 s"
                                                         : bench::fixed(latency.quantile(1.0), 1) + " ms slowest";
      bench::row("fresh request with " + std::to_string(opt.connections) + " " + name + " connections open", "<= 100 ms",
                 bench::fixed(latency.quantile(0.5), 1) + " ms median, " + slowest,
                 "build-release/bin/bench_server_crowd crowd");
    }
  }
}

/// A gzip stream of `outputBytes` zero bytes: what a body that inflates 1000-fold looks like.
std::string gzipOfZeros(std::uint64_t outputBytes) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> zeros(1 << 20, 0);
  std::string out;
  std::vector<unsigned char> buffer(1 << 16);
  std::uint64_t left = outputBytes;
  int flush = Z_NO_FLUSH;
  do {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    left -= take;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(take);
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

void memoryCases(const Options& opt, const fs::path& root, const fs::path& scratch) {
  std::printf("\n## Peak memory of the server over one hostile request\n\n");
  std::printf("| request | answer | bytes the server took or sent | server peak memory (VmHWM) |\n| --- | --- | --- | --- |\n");
  const std::uint64_t fileSize = fs::file_size(root / "program.wasm");

  const auto report = [](const std::string& what, const Answer& a, const std::string& bytes, const ServerRun& s) {
    const long peak = s.status("VmHWM");
    const std::string answer = a.status ? std::to_string(a.status) : "—";
    std::printf("| %s | %s | %s | %s |\n", what.c_str(), answer.c_str(), bytes.c_str(), mb(peak).c_str());
    std::fflush(stdout);
    bench::row("server peak memory, " + what, "< 64 MB", mb(peak) + (a.status ? " (answer " + answer + ")" : ""),
               "build-release/bin/bench_server_crowd memory");
  };

  {
    ServerRun server(opt.server, root, scratch);
    const int fd = connectFrom("127.0.0.1", server.port());
    sendAll(fd, "GET /program.wasm HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const Answer a = readAnswer(fd, Clock::now() + 60s);
    ::close(fd);
    report("the 2.75 MB file, once", a, std::to_string(a.bodyBytes) + " sent", server);
  }
  {
    ServerRun server(opt.server, root, scratch);
    std::string range = "bytes=0-";
    for (int i = 1; i < opt.ranges; ++i) range += ",0-";
    const int fd = connectFrom("127.0.0.1", server.port());
    sendAll(fd, "GET /program.wasm HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + range + "\r\n\r\n");
    const Answer a = readAnswer(fd, Clock::now() + 120s);
    ::close(fd);
    report(std::to_string(opt.ranges) + " whole-file ranges", a,
           std::to_string(a.bodyBytes) + " sent (the file is " + std::to_string(fileSize) + ")", server);
  }
  {
    ServerRun server(opt.server, root, scratch);
    const std::uint64_t announced = static_cast<std::uint64_t>(opt.postMb) << 20;
    const int fd = connectFrom("127.0.0.1", server.port());
    sendAll(fd, "POST /program.wasm HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n");
    // Send the body as fast as the server takes it, for 30 s at most, and see when it answers.
    std::atomic<bool> stop{false};
    std::uint64_t taken = 0;
    std::thread sender([&] {
      std::vector<char> zeros(1 << 20, 0);
      const auto deadline = Clock::now() + 30s;
      while (!stop && taken < announced && Clock::now() < deadline) {
        const ssize_t n = ::send(fd, zeros.data(), std::min<std::uint64_t>(zeros.size(), announced - taken), MSG_NOSIGNAL);
        if (n <= 0) break;
        taken += static_cast<std::uint64_t>(n);
      }
    });
    const Answer a = readAnswer(fd, Clock::now() + 60s);
    stop = true;
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    report("POST announcing a " + std::to_string(opt.postMb) + " MB body", a,
           bench::fixed(static_cast<double>(taken) / 1048576.0, 1) + " MB of the body sent into the socket", server);
  }
  {
    ServerRun server(opt.server, root, scratch);
    const std::string bomb = gzipOfZeros(static_cast<std::uint64_t>(opt.bombMb * 1000.0 * (1 << 20)));
    const int fd = connectFrom("127.0.0.1", server.port());
    sendAll(fd, "POST /program.wasm HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Type: text/plain\r\n"
                "Content-Length: " + std::to_string(bomb.size()) + "\r\n\r\n");
    std::thread sender([&] { sendAll(fd, bomb); });
    const Answer a = readAnswer(fd, Clock::now() + 120s);
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    report("gzip body of " + bench::fixed(static_cast<double>(bomb.size()) / 1e6, 2) + " MB (inflates to " +
               bench::fixed(opt.bombMb, 1) + " GB)",
           a, std::to_string(bomb.size()) + " sent", server);
  }
  {
    ServerRun server(opt.server, root, scratch);
    std::optional<Crowd> crowd;
    crowd.emplace(server.port(), Kind::Slow, opt.connections, false);
    std::this_thread::sleep_for(3s);
    const long threads = server.status("Threads");
    crowd.reset();
    Answer none;
    none.status = 0;
    report(std::to_string(opt.connections) + " slow connections", none,
           std::to_string(threads) + " server threads while they were open", server);
  }
}

bool parse(int argc, char** argv, Options& opt) {
  bool named = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* value = nullptr;
    if (a == "--server" && (value = next())) {
      opt.server = value;
    } else if (a == "--connections" && (value = next())) {
      opt.connections = std::atoi(value);
    } else if (a == "--fresh" && (value = next())) {
      opt.fresh = std::atoi(value);
    } else if (a == "--ranges" && (value = next())) {
      opt.ranges = std::atoi(value);
    } else if (a == "--post-mb" && (value = next())) {
      opt.postMb = std::atoi(value);
    } else if (a == "--bomb-mb" && (value = next())) {
      opt.bombMb = std::atof(value);
    } else if (a == "crowd" || a == "memory") {
      if (!named) opt.crowd = opt.memory = false;
      named = true;
      (a == "crowd" ? opt.crowd : opt.memory) = true;
    } else {
      std::fprintf(stderr, "bench_server_crowd: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  return opt.connections > 0 && opt.connections <= 20000 && opt.fresh > 0 && opt.ranges > 0 && opt.postMb > 0 &&
         opt.bombMb > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  opt.server = (fs::canonical("/proc/self/exe").parent_path() / "promo-server").string();
  if (!parse(argc, argv, opt)) return 2;
  signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(opt.connections) * 2 + 256);
  setrlimit(RLIMIT_NOFILE, &limit);

  char pattern[] = "/tmp/bench-server-crowd-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path scratch = pattern;
  const fs::path root = scratch / "root";
  fs::create_directories(root);
  {
    std::mt19937 random(1);
    std::string program(2751740, '\0');
    for (char& c : program) c = static_cast<char>(random());
    std::ofstream(root / "program.wasm", std::ios::binary) << program;
  }
  std::printf("server: %s\n", opt.server.c_str());
  if (opt.crowd) crowdCases(opt, root, scratch);
  if (opt.memory) memoryCases(opt, root, scratch);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
