#pragma once
// A throwaway TLS identity for HTTPS runs on this machine: a fresh key and a self-signed
// certificate for localhost, 127.0.0.1 and ::1, written into a private temporary folder
// that is removed again when the owner goes away.
#include <filesystem>
#include <optional>
#include <string>

namespace promo {

class SelfSignedIdentity {
 public:
  /// Creates the folder (mode 0700) under the system temp folder and writes cert.pem and
  /// key.pem (mode 0600) into it. On failure returns nullopt and sets `error` to one line.
  static std::optional<SelfSignedIdentity> create(std::string& error);

  SelfSignedIdentity(SelfSignedIdentity&& other) noexcept;
  SelfSignedIdentity& operator=(SelfSignedIdentity&& other) noexcept;
  SelfSignedIdentity(const SelfSignedIdentity&) = delete;
  SelfSignedIdentity& operator=(const SelfSignedIdentity&) = delete;
  /// Removes the folder with the key and the certificate.
  ~SelfSignedIdentity();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path certificateFile() const { return folder_ / "cert.pem"; }
  std::filesystem::path keyFile() const { return folder_ / "key.pem"; }

 private:
  explicit SelfSignedIdentity(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void removeFolder() noexcept;
  std::filesystem::path folder_;
};

}  // namespace promo
