#pragma once
// Which links the game may hand to the device. Every link goes through here first:
//   market://details?id=<package>  with a valid package identifier (letters, digits and
//                                  underscores; at least two dot-separated parts, each
//                                  starting with a letter)
//   market://search?q=<query>      (the publisher's page) with a plain query text
//   https://...                    always; http://... only when allowed by a setting
// Anything else (other schemes, control characters, spaces, option-like text, over-long
// links) is refused with a reason.
#include <string>

namespace engine {

struct LinkCheck {
  bool allowed = false;
  std::string reason;  ///< why it was refused
};

LinkCheck checkLink(const std::string& url, bool allowHttp);

/// Whether `id` is a valid store package identifier.
bool validPackageId(const std::string& id);

/// For a market details link, the package identifier; empty otherwise.
std::string marketDetailsId(const std::string& url);

/// The link without a "user:password@" part before its host ("https://u:p@host/x" gives
/// "https://host/x"), for diagnostics; other links come back unchanged.
std::string withoutUserInfo(const std::string& url);

/// Logs the one diagnostic line of a refused link: without a "user:password@" part, cut to 120
/// bytes, control bytes shown as '?' so that it stays one line.
void logRefusedLink(const std::string& url, const std::string& reason);

}  // namespace engine
