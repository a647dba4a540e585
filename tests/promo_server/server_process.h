#pragma once
// The built promo-server as a child process on a free loopback port, and raw sockets to talk
// to it byte for byte (no client-side normalising of paths, pipelined requests, half-sent
// heads), for the tests of tests/promo_server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace promo_test {

namespace fs = std::filesystem;

inline const fs::path kBinary = fs::path(LD_BIN_DIR) / "promo-server";
inline const fs::path kSampleRoot = fs::path(LD_SOURCE_DIR) / "promo-server" / "public";

// Upper bound for the server to come up or go down; a bound against hanging, not a speed check.
inline constexpr auto kPatience = std::chrono::seconds(30);

inline std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

/// A folder under the test temp folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::path(testing::TempDir()) / "promo-server-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// The server as a child process, with its stdout and stderr in files.
class ServerProcess {
 public:
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  /// Starts the binary with `args` plus --port-file; waits until the port is written.
  /// Returns nullptr (after a test failure) when the server does not come up.
  static std::unique_ptr<ServerProcess> start(std::vector<std::string> args) {
    auto server = std::unique_ptr<ServerProcess>(new ServerProcess);
    const fs::path portFile = server->scratch_.path() / "port";
    args.push_back("--port-file");
    args.push_back(portFile.string());
    if (!server->spawn(args)) return nullptr;

    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(portFile)) {
      int status = 0;
      if (::waitpid(server->pid_, &status, WNOHANG) == server->pid_) {
        server->pid_ = -1;
        ADD_FAILURE() << "promo-server exited before listening; stderr: " << server->stderrText();
        return nullptr;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "promo-server did not write its port file";
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string text = readFile(portFile);
    static const std::regex portLine("([0-9]{1,5})\n");
    std::smatch m;
    if (!std::regex_match(text, m, portLine)) {
      ADD_FAILURE() << "port file holds '" << text << "', not a port and a newline";
      return nullptr;
    }
    server->port_ = std::stoi(m[1]);
    if (server->port_ <= 0 || server->port_ > 65535) {
      ADD_FAILURE() << "port file names port " << server->port_;
      return nullptr;
    }
    return server;
  }

  /// Runs the binary with `args` to its end; returns its exit code (-1: killed or hung).
  static int runToExit(const std::vector<std::string>& args, std::string* stderrOut = nullptr,
                       bool* wrotePortFile = nullptr) {
    ServerProcess process;
    const fs::path portFile = process.scratch_.path() / "port";
    std::vector<std::string> all = args;
    all.push_back("--port-file");
    all.push_back(portFile.string());
    if (!process.spawn(all)) return -1;
    const int code = process.waitForExit();
    if (stderrOut) *stderrOut = process.stderrText();
    if (wrotePortFile) *wrotePortFile = fs::exists(portFile);
    return code;
  }

  /// Sends `signal` and waits for the exit; returns the exit code (-1: killed or hung).
  int stop(int signal = SIGTERM) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return waitForExit();
  }

  int port() const { return port_; }
  std::string base(const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }
  std::string stdoutText() const { return readFile(scratch_.path() / "stdout"); }
  std::string stderrText() const { return readFile(scratch_.path() / "stderr"); }
  const fs::path& scratch() const { return scratch_.path(); }

 private:
  ServerProcess() = default;

  bool spawn(const std::vector<std::string>& args) {
    if (!fs::exists(kBinary)) {
      ADD_FAILURE() << kBinary << " is missing: build the promo-server target first";
      return false;
    }
    std::vector<std::string> argvText{kBinary.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out = (scratch_.path() / "stdout").string();
    const std::string err = (scratch_.path() / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&pid_, kBinary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      ADD_FAILURE() << "cannot start " << kBinary << ": " << std::strerror(rc);
      return false;
    }
    return true;
  }

  int waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "promo-server did not exit";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ScratchDir scratch_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// Sends one request line exactly as written (no client-side normalising of "..", "%2e")
/// and returns the status code and body of the answer; status 0 when nothing came back.
struct RawAnswer {
  int status = 0;
  std::string body;
};
inline RawAnswer rawRequest(int port, const std::string& method, const std::string& target) {
  RawAnswer answer;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return answer;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return answer;
  }
  const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    ::close(fd);
    return answer;
  }
  std::string reply;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  static const std::regex statusLine("HTTP/1\\.[01] ([0-9]{3}) [^\r\n]*\r\n");
  std::smatch m;
  if (std::regex_search(reply, m, statusLine) && m.position(0) == 0) answer.status = std::stoi(m[1]);
  std::size_t bodyAt = reply.find("\r\n\r\n");
  if (bodyAt != std::string::npos) answer.body = reply.substr(bodyAt + 4);
  return answer;
}

/// One answer as read off a raw connection.
struct RawResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;
  /// The first field of that name (case-insensitive), or "".
  std::string field(std::string_view name) const {
    for (const auto& [key, value] : fields)
      if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return {};
  }
};

/// A TCP connection to the server on loopback, optionally from another loopback address
/// (127.0.0.2, ...: another client as the server counts them), that sends bytes as given
/// and reads answers one at a time.
class RawConnection {
 public:
  explicit RawConnection(int port, const char* source = nullptr) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        close();
        return;
      }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) close();
  }
  ~RawConnection() { close(); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }

  bool send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0;
  }

  /// Reads the next answer: the head, then Content-Length bytes of body (none for an answer
  /// to HEAD, a 204 or a 304). Nullopt when the connection ends first or `patience` passes.
  std::optional<RawResponse> answer(bool toHead = false, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill(deadline)) return std::nullopt;
    RawResponse res;
    std::istringstream head(buffer_.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    if (line.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
    res.status = std::atoi(line.c_str() + 9);
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::size_t at = colon + 1;
      while (at < line.size() && line[at] == ' ') ++at;
      res.fields.emplace_back(line.substr(0, colon), line.substr(at));
    }
    buffer_.erase(0, headEnd + 4);
    std::size_t length = 0;
    if (!toHead && res.status != 204 && res.status != 304) length = std::stoull("0" + res.field("Content-Length"));
    while (buffer_.size() < length)
      if (!fill(deadline)) return std::nullopt;
    res.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return res;
  }

  /// True when the server ends the connection (after any bytes it still sends) within
  /// `patience`.
  bool endsWithin(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (fill(deadline)) {
    }
    return ended_;
  }

  /// Bytes received and not yet read as an answer.
  const std::string& unread() const { return buffer_; }

 private:
  /// Waits for more bytes until `deadline`; false at the end of the connection or the deadline.
  bool fill(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  bool ended_ = false;
  std::string buffer_;
};

}  // namespace promo_test
