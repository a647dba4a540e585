// promo-server: the maker's sample server for the game's remote configuration, promotion
// pictures, connectivity probe, desktop test-ad creatives and privacy policy, and a stand-in
// for the store's web pages. Serves the files under --root; text documents get "{{BASE}}"
// replaced by the server's own base address.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "address.h"
#include "files.h"
#include "self_signed.h"
#include "server.h"
#include "site.h"
#include "stream.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string root;
  std::string host = "127.0.0.1";
  int port = 0;
  std::string portFile;
  std::string base;
  std::string certOut;
  bool https = false;
  bool allowRemote = false;
  bool log = false;
  std::vector<std::string> mounts;
  promo::Limits limits;
  double idleSeconds = 5;
  double headSeconds = 10;
};

void fail(const std::string& line) { std::cerr << "promo-server: " << line << std::endl; }

fs::path defaultRoot() {
  // The sample files live beside this source folder: promo-server/public.
  return fs::path(__FILE__).parent_path().parent_path() / "public";
}

/// Writes `text` to `file` through a temporary sibling and a rename, so a reader that polls
/// for the file never sees it half written.
bool writeFileAtomically(const fs::path& file, const std::string& text) {
  fs::path temporary = file;
  temporary += ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

/// Room for every connection the table may hold and the file each may be sending (two
/// descriptors a connection), besides the listener and the process's own. Returns the
/// bound on connections that fits the limit the system allows: were the table allowed more
/// than there are descriptors, accepting would fail before a bound made room.
std::size_t fitDescriptorLimit(std::size_t connections) {
  constexpr rlim_t spare = 64;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return connections;
  const rlim_t wanted = static_cast<rlim_t>(connections) * 2 + spare;
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur >= wanted) return connections;
  return limit.rlim_cur > spare + 2 ? static_cast<std::size_t>((limit.rlim_cur - spare) / 2) : 1;
}

std::chrono::milliseconds milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  opt.root = defaultRoot().string();

  CLI::App app{"promo-server: serves the game's remote configuration, promotion pictures, probe and test ads."};
  app.add_option("--root", opt.root, "Folder whose files are served")->capture_default_str();
  app.add_option("--host", opt.host, "Address to listen on (loopback only unless --allow-remote)")
      ->capture_default_str();
  app.add_option("--port", opt.port, "Port to listen on; 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--port-file", opt.portFile, "Write the chosen port and a newline here once listening");
  app.add_option("--base", opt.base,
                 "Base address written for {{BASE}} (default: scheme://host:port of this server)");
  auto* httpsFlag = app.add_flag("--https", opt.https, "Serve HTTPS with a throwaway self-signed certificate");
  app.add_option("--cert-out", opt.certOut, "Copy the certificate (PEM) here, for the game's caFile")
      ->needs(httpsFlag);
  app.add_flag("--allow-remote", opt.allowRemote, "Accept a --host that is not a loopback address");
  app.add_flag("--log", opt.log, "Log one line per request to stderr");
  app.add_option("--mount", opt.mounts,
                 "Also serve FOLDER under /PREFIX (as /PREFIX=FOLDER; repeatable): the browser build's page")
      ->type_name("/PREFIX=FOLDER");
  app.add_option("--max-connections", opt.limits.connections, "Connections held at once, in all")
      ->check(CLI::Range(1, 60000))
      ->capture_default_str();
  app.add_option("--max-per-client", opt.limits.perClient, "Connections held at once from one address")
      ->check(CLI::Range(1, 60000))
      ->capture_default_str();
  app.add_option("--idle-timeout", opt.idleSeconds, "Seconds a connection may wait silent for its next request")
      ->check(CLI::Range(0.05, 3600.0))
      ->capture_default_str();
  app.add_option("--head-timeout", opt.headSeconds, "Seconds a request head may take from its first byte")
      ->check(CLI::Range(0.05, 3600.0))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  opt.limits.idle = milliseconds(opt.idleSeconds);
  opt.limits.head = milliseconds(opt.headSeconds);

  if (!opt.allowRemote && !promo::isLoopbackHost(opt.host)) {
    fail("refusing to listen on " + opt.host + ": not a loopback address (pass --allow-remote to allow it)");
    return 2;
  }
  std::error_code ec;
  const fs::path root = fs::canonical(opt.root, ec);
  if (ec || !fs::is_directory(root, ec)) {
    fail("no folder to serve at " + opt.root + " (pass --root DIR)");
    return 2;
  }

  std::vector<promo::Mount> mounts;
  for (const std::string& text : opt.mounts) {
    std::string error;
    std::optional<promo::Mount> mount = promo::parseMount(text, &error);
    if (!mount) {
      fail(error);
      return 2;
    }
    mounts.push_back(std::move(*mount));
  }

  // SIGINT/SIGTERM are taken by one waiting thread, so every other thread (the connections'
  // included, which inherit this mask) runs undisturbed until a clean stop.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  if (const std::size_t fits = fitDescriptorLimit(opt.limits.connections); fits < opt.limits.connections) {
    fail("holding at most " + std::to_string(fits) + " connections: the system allows too few open files for " +
         std::to_string(opt.limits.connections));
    opt.limits.connections = fits;
  }

  std::optional<promo::SelfSignedIdentity> identity;
  std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> tls(nullptr, SSL_CTX_free);
  if (opt.https) {
    std::string error;
    identity = promo::SelfSignedIdentity::create(error);
    if (identity) tls = promo::tlsContext(identity->certificateFile().string(), identity->keyFile().string(), error);
    if (!tls) {
      fail(error);
      return 1;
    }
  }

  // Connections write from their own threads: one line at a time.
  std::mutex logMutex;
  promo::Site site{root, mounts, {}, [&logMutex](const std::string& line) {
                     std::lock_guard lock(logMutex);
                     fail(line);
                   }};
  promo::Shared shared;
  shared.site = &site;
  shared.limits = opt.limits;
  shared.tls = tls.get();
  if (opt.log) {
    shared.log = [&logMutex](const std::string& line) {
      std::lock_guard lock(logMutex);
      std::cerr << "promo-server: " << line << '\n';
    };
  }
  promo::Server server(std::move(shared));

  std::string error;
  const int port = server.listen(opt.host, opt.port, error);
  if (port <= 0) {
    fail(error);
    return 1;
  }

  const std::string scheme = opt.https ? "https" : "http";
  // A wildcard address is where the server listens, not an address a client can be sent to.
  const std::string advertisedHost = promo::isWildcardHost(opt.host) ? "127.0.0.1" : opt.host;
  std::string base = opt.base.empty() ? promo::baseAddress(scheme, advertisedHost, port) : opt.base;
  while (!base.empty() && base.back() == '/') base.pop_back();
  site.base = base;

  if (identity && !opt.certOut.empty()) {
    fs::copy_file(identity->certificateFile(), opt.certOut, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      fail("cannot copy the certificate to " + opt.certOut + ": " + ec.message());
      return 1;
    }
  }
  // The port file tells a waiting caller that the server is up: the lines it may read next
  // are out (flushed) before it appears.
  if (identity) std::cout << "promo-server: certificate " << identity->certificateFile().string() << '\n';
  std::cout << "promo-server: serving " << root.string() << '\n';
  for (const promo::Mount& m : mounts) std::cout << "promo-server: serving " << m.folder.string() << " under " << m.prefix << "/\n";
  std::cout << "promo-server: listening on " << promo::baseAddress(scheme, advertisedHost, port) << std::endl;
  if (!opt.portFile.empty() && !writeFileAtomically(opt.portFile, std::to_string(port) + "\n")) {
    fail("cannot write the port file " + opt.portFile);
    return 1;
  }

  std::atomic<bool> stopRequested{false};
  std::atomic<bool> runDone{false};
  std::thread stopper([&] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    if (runDone) return;  // woken by main after the server ended on its own
    stopRequested = true;
    server.stop();
  });

  const bool ran = server.run();
  runDone = true;
  if (!stopRequested) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();

  if (!stopRequested) {
    fail(ran ? "the server stopped unexpectedly" : "the server stopped on an accept error");
    return 1;
  }
  std::cout << "promo-server: stopped" << std::endl;
  return 0;
}
