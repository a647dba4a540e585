// promo-server: the maker's sample server for the game's remote configuration, promotion
// pictures, connectivity probe, desktop test-ad creatives and privacy policy, and a stand-in
// for the store's web pages. Serves the files under --root; text documents get "{{BASE}}"
// replaced by the server's own base address.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "address.h"
#include "files.h"
#include "self_signed.h"
#include "store_pages.h"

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
};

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

void fail(const std::string& line) { std::cerr << "promo-server: " << line << std::endl; }

fs::path defaultRoot() {
  // The sample files live beside this source folder: promo-server/public.
  return fs::path(__FILE__).parent_path().parent_path() / "public";
}

bool readFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(buffer).str();
  return true;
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

/// Answers with the sample store's page, or a 404/500 page saying why not.
void storePage(const fs::path& root, const httplib::Request& req, httplib::Response& res, bool details) {
  std::string error;
  const auto catalogue = promo::StoreCatalogue::read(root / "store" / "catalogue.txt", error);
  res.set_header("Cache-Control", "no-cache");
  if (!catalogue) {
    fail(error);
    res.status = 500;
    res.set_content(promo::notFoundPage("The store's catalogue cannot be read."), "text/html; charset=utf-8");
    return;
  }
  const std::string id = req.get_param_value("id");
  if (details) {
    if (const promo::StoreGame* game = catalogue->find(id)) {
      res.set_content(promo::detailsPage(*catalogue, *game), "text/html; charset=utf-8");
      return;
    }
    res.status = 404;
    res.set_content(promo::notFoundPage("No game with the identifier \"" + id + "\"."), "text/html; charset=utf-8");
    return;
  }
  // The maker's page; "id" is the publisher name as the store's links write it ("Kite+Studio",
  // a "+" for each blank, which some clients send as %2B).
  std::string maker = id;
  std::replace(maker.begin(), maker.end(), '+', ' ');
  if (!req.has_param("id") || maker == catalogue->maker) {
    res.set_content(promo::makerPage(*catalogue), "text/html; charset=utf-8");
    return;
  }
  res.status = 404;
  res.set_content(promo::notFoundPage("No maker called \"" + id + "\"."), "text/html; charset=utf-8");
}

void registerRoutes(httplib::Server& server, const fs::path& root, const std::vector<promo::Mount>& mounts,
                    const std::string& base) {
  server.Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  server.Get("/store/details", [root](const httplib::Request& req, httplib::Response& res) {
    storePage(root, req, res, /*details=*/true);
  });
  server.Get("/store/developer", [root](const httplib::Request& req, httplib::Response& res) {
    storePage(root, req, res, /*details=*/false);
  });

  server.Get(R"(.*)", [root, mounts, base](const httplib::Request& req, httplib::Response& res) {
    std::string redirect;
    const promo::Resolved found = promo::resolveRequest(root, mounts, req.path, &redirect);
    if (!redirect.empty()) {
      res.set_redirect(redirect, 301);
      return;
    }
    switch (found.result) {
      case promo::Lookup::Found:
        break;
      case promo::Lookup::BadPath:
        res.status = 400;
        res.set_content("bad path\n", "text/plain");
        return;
      case promo::Lookup::Forbidden:
        res.status = 403;
        res.set_content("forbidden\n", "text/plain");
        return;
      case promo::Lookup::NotFound:
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    std::string body;
    if (!readFile(found.file, body)) {
      res.status = 500;
      res.set_content("cannot read the file\n", "text/plain");
      return;
    }
    if (promo::isTemplate(found.file)) body = promo::fillTemplate(body, base);
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(body), promo::contentTypeFor(found.file).c_str());
  });

  // Everything here is read-only: other methods get 405 rather than the 404 of "no route".
  const auto refuse = [](const httplib::Request&, httplib::Response& res) {
    res.status = 405;
    res.set_header("Allow", "GET, HEAD");
    res.set_content("only GET and HEAD\n", "text/plain");
  };
  server.Post(R"(.*)", refuse);
  server.Put(R"(.*)", refuse);
  server.Patch(R"(.*)", refuse);
  server.Delete(R"(.*)", refuse);
  server.Options(R"(.*)", refuse);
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
  CLI11_PARSE(app, argc, argv);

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

  // SIGINT/SIGTERM are taken by one waiting thread, so every other thread (the server's
  // workers included, which inherit this mask) runs undisturbed until a clean stop.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::optional<promo::SelfSignedIdentity> identity;
  std::unique_ptr<httplib::Server> server;
  if (opt.https) {
    std::string error;
    identity = promo::SelfSignedIdentity::create(error);
    if (!identity) {
      fail(error);
      return 1;
    }
    server = std::make_unique<httplib::SSLServer>(identity->certificateFile().c_str(), identity->keyFile().c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    fail("cannot set up the server");
    return 1;
  }

  const std::string bindHost = promo::bareHost(opt.host);
  const int port = opt.port == 0 ? server->bind_to_any_port(bindHost) : opt.port;
  if (port <= 0 || (opt.port != 0 && !server->bind_to_port(bindHost, opt.port))) {
    fail("cannot listen on " + opt.host + (opt.port != 0 ? ":" + std::to_string(opt.port) : std::string()));
    return 1;
  }

  const std::string scheme = opt.https ? "https" : "http";
  // A wildcard address is where the server listens, not an address a client can be sent to.
  const std::string advertisedHost = promo::isWildcardHost(opt.host) ? "127.0.0.1" : opt.host;
  std::string base = opt.base.empty() ? promo::baseAddress(scheme, advertisedHost, port) : opt.base;
  while (!base.empty() && base.back() == '/') base.pop_back();

  registerRoutes(*server, root, mounts, base);
  if (opt.log) {
    server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::cerr << "promo-server: " << req.method << ' ' << printable(req.path) << ' ' << res.status << '\n';
    });
  }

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
  std::atomic<bool> listenDone{false};
  std::thread stopper([&] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    if (listenDone) return;  // woken by main after the server ended on its own
    stopRequested = true;
    // stop() only acts once the accept loop has started; a signal can arrive before that.
    while (!listenDone) {
      if (server->is_running()) {
        server->stop();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  const bool listened = server->listen_after_bind();
  listenDone = true;
  if (!stopRequested) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();

  if (!stopRequested) {
    fail(listened ? "the server stopped unexpectedly" : "the server stopped on an accept error");
    return 1;
  }
  std::cout << "promo-server: stopped" << std::endl;
  return 0;
}
