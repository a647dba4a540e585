/*
 * Runs an HTTP server on a background thread for tests, optionally with TLS from a certificate
 * made in memory and saved as a temporary PEM file for clients to trust. Starting binds the port
 * first, then launches the listening thread and waits until it runs. Shutdown raises a flag, wakes
 * sleeping handlers, stops the server and joins the thread before the server object is freed. Two
 * free helpers find a refusing port and count descriptors.
 */
#include "support/loopback_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace testsupport {
namespace {

// Plain pointers with no destructor: the receiver frees both, as the server's constructor does.
struct KeyAndCert {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject because it signs itself; the "hash" key
  // identifier is worked out from the subject given here.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("loopback server: bad certificate extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so the original is still ours to free.
  X509_EXTENSION_free(ext);
}

// A self-signed P-256 certificate valid for one day that may also act as its own trust anchor.
KeyAndCert makeCertificate() {
  KeyAndCert out;
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  if (!out.key || !out.cert) throw std::runtime_error("loopback server: cannot make a key");
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(out.cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(out.cert), 1);
  // Starts a minute in the past, so a small clock difference does not make the certificate not yet
  // valid.
  X509_gmtime_adj(X509_getm_notBefore(out.cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(out.cert), 24 * 3600);
  X509_set_pubkey(out.cert, out.key);
  X509_NAME* name = X509_get_subject_name(out.cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("loopback test"), -1, -1, 0);
  X509_set_issuer_name(out.cert, name);
  addExtension(out.cert, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(out.cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  // Hashes the public key, so it must come after X509_set_pubkey.
  addExtension(out.cert, NID_subject_key_identifier, "hash");
  // url() uses the numeric address, which clients match against an IP entry here rather than
  // against the common name.
  addExtension(out.cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // Signing comes last because the signature covers everything set above; a later change would
  // invalidate it.
  if (X509_sign(out.cert, out.key, EVP_sha256()) == 0)
    throw std::runtime_error("loopback server: cannot sign the certificate");
  return out;
}

std::string writePem(X509* cert) {
  char path[] = "/tmp/loopback-ca-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("loopback server: cannot create the CA file");
  FILE* file = fdopen(fd, "w");
  if (!file || PEM_write_X509(file, cert) != 1) {
    // Once fdopen succeeds the stream owns the descriptor, so exactly one of the two is closed.
    if (file) std::fclose(file); else close(fd);
    throw std::runtime_error("loopback server: cannot write the CA file");
  }
  std::fclose(file);
  return path;
}

}  // namespace

LoopbackServer::LoopbackServer(bool https) : https_(https) {
  // A client that hangs up mid-response must not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  if (https_) {
    KeyAndCert kc = makeCertificate();
    caFile_ = writePem(kc.cert);
    server_ = std::make_unique<httplib::SSLServer>(kc.cert, kc.key);  // copies both
    X509_free(kc.cert);
    EVP_PKEY_free(kc.key);
    if (!server_->is_valid()) throw std::runtime_error("loopback server: TLS setup failed");
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // Idle keep-alive connections hold a worker; keep the wait short so stopping is quick.
  server_->set_keep_alive_timeout(1);
  // Headers and body go out as separate writes; without this, Nagle's algorithm holds the body
  // until the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a handler between testing the flag and going to sleep cannot
    // miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  server_->stop();
  // The thread is not joinable if start() was never called or failed to bind.
  if (thread_.joinable()) thread_.join();
  server_.reset();
  if (!caFile_.empty()) std::remove(caFile_.c_str());
}

void LoopbackServer::get(const std::string& pattern, httplib::Server::Handler handler) {
  server_->Get(pattern, std::move(handler));
}

void LoopbackServer::start() {
  // Binding on the calling thread makes the port known, and a failure reportable, before the
  // listener exists.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("loopback server: did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string LoopbackServer::url(const std::string& path) const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

bool LoopbackServer::sleepUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // wait_for returns the flag's state, hence the negation: true after the full duration, false
  // when stopping. A spurious wake-up does not end the sleep.
  return !wake_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is still zero, so the system picks a free one and getsockname reads it back.
  // The socket never listens, so connections are refused.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// The entries include "." and ".." and the descriptor opendir itself uses, so 5 open descriptors
// give 8. Compare two counts instead of relying on one; without /proc the result is 0.
int openFdCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace testsupport
