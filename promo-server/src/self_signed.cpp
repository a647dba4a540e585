/*
 * Makes a key and a self-signed certificate with OpenSSL and keeps both as PEM files in a
 * temporary folder. create() makes the folder first and hands it to an identity object at once,
 * then generates the key, builds and signs the certificate, and writes the two files. The object
 * owns the folder, and moving it passes that ownership on, so the files last only as long as the
 * final owner. Whoever uses the file paths must keep that owner alive.
 */
#include "self_signed.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <system_error>
#include <vector>

namespace promo {
namespace fs = std::filesystem;

namespace {

// Valid for a week from an hour ago: long enough for a demo session, with room for a clock
// that is a little behind.
constexpr long kNotBeforeSeconds = -3600;
// Both offsets count from the moment of creation, so the whole validity span is 3600 + 604800 =
// 608400 seconds.
constexpr long kLifetimeSeconds = 7L * 24 * 3600;

// The free function is part of the type, so the deleter holds no state. It must return void, which
// is why BIO_free_all is used below and not BIO_free, which returns int.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

// Reports the oldest queued OpenSSL error and drops the rest, so that a leftover does not turn up
// in a later message. With an empty queue the line is just `what`.
std::string opensslError(const char* what) {
  std::string line = what;
  unsigned long code = ERR_get_error();
  if (code != 0) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    line += ": ";
    line += text;
  }
  ERR_clear_error();
  return line;
}

// The certificate stands as both issuer and subject, since it signs itself. X509_add_ext stores a
// copy, so `ext` is still freed here.
bool addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

CertPtr makeCertificate(EVP_PKEY* key, std::string& error) {
  CertPtr cert(X509_new());
  // Version numbers count from zero: 2 means X.509 v3, the version that allows extensions.
  if (!cert || X509_set_version(cert.get(), 2) != 1) {
    error = opensslError("cannot create the certificate");
    return nullptr;
  }
  // Each certificate made here has the same issuer name, so a random 64-bit serial tells them
  // apart.
  BnPtr serial(BN_new());
  if (!serial || BN_rand(serial.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get()))) {
    error = opensslError("cannot pick a certificate serial number");
    return nullptr;
  }
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), kNotBeforeSeconds);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kLifetimeSeconds);
  // Has to precede the extensions: the "hash" subject key identifier is computed from this public
  // key.
  X509_set_pubkey(cert.get(), key);

  // This pointer refers to the name inside the certificate, so the entries land there directly.
  // The issuer is a copy and is therefore set after both entries.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("promo-server throwaway"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);

  // The certificate is its own trust anchor (the game's caFile), so it is marked as a CA that
  // may sign only itself, and as a server certificate for the loopback names.
  if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
      !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
      !addExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
      !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
      !addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1")) {
    error = opensslError("cannot add the certificate extensions");
    return nullptr;
  }
  // Signing comes last because the signature covers all the fields above. The call returns the
  // signature's size, and 0 on failure.
  if (X509_sign(cert.get(), key, EVP_sha256()) == 0) {
    error = opensslError("cannot sign the certificate");
    return nullptr;
  }
  return cert;
}

/// Opens `file` for writing with the given mode; refuses to reuse an existing file.
BioPtr createPrivateFile(const fs::path& file, mode_t mode) {
  // The mode is applied as the file is created, so the key is at no time readable under wider
  // permissions.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  // BIO_CLOSE makes the BIO close the descriptor; if no BIO was made, it must be closed by hand.
  BioPtr bio(BIO_new_fd(fd, BIO_CLOSE));
  if (!bio) ::close(fd);
  return bio;
}

}  // namespace

std::optional<SelfSignedIdentity> SelfSignedIdentity::create(std::string& error) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "promo-server-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    error = "cannot create a temporary folder under " + base.string();
    return std::nullopt;
  }
  // From here on each early return destroys `identity` and so removes the folder with whatever was
  // written.
  SelfSignedIdentity identity{fs::path(buffer.data())};

  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) {
    error = opensslError("cannot generate a key");
    return std::nullopt;
  }
  CertPtr cert = makeCertificate(key.get(), error);
  if (!cert) return std::nullopt;

  BioPtr keyOut = createPrivateFile(identity.keyFile(), 0600);
  // No cipher is given, so the key is stored unencrypted and only the file and folder modes
  // protect it.
  if (!keyOut || PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    error = "cannot write " + identity.keyFile().string();
    return std::nullopt;
  }
  BioPtr certOut = createPrivateFile(identity.certificateFile(), 0644);
  if (!certOut || PEM_write_bio_X509(certOut.get(), cert.get()) != 1) {
    error = "cannot write " + identity.certificateFile().string();
    return std::nullopt;
  }
  return identity;
}

// A moved-from path has an unspecified value. Clearing it keeps the old object's destructor from
// deleting the folder that now belongs to the new one.
SelfSignedIdentity::SelfSignedIdentity(SelfSignedIdentity&& other) noexcept : folder_(std::move(other.folder_)) {
  other.folder_.clear();
}

SelfSignedIdentity& SelfSignedIdentity::operator=(SelfSignedIdentity&& other) noexcept {
  // Without this test, self-assignment would delete the folder still in use.
  if (this != &other) {
    removeFolder();
    folder_ = std::move(other.folder_);
    other.folder_.clear();
  }
  return *this;
}

SelfSignedIdentity::~SelfSignedIdentity() { removeFolder(); }

void SelfSignedIdentity::removeFolder() noexcept {
  // An empty path means that nothing is owned. Removal errors are dropped, as a destructor has no
  // way to report them.
  if (folder_.empty()) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
}

}  // namespace promo
