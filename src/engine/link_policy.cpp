/*
 * Decides by text alone whether a link may be opened, and words the log line for one that may not.
 * checkLink runs the checks common to all links first, then branches on the scheme and gives the
 * reason for the first rule that fails.
 */
#include "engine/link_policy.h"

#include <cctype>

#include "engine/log.h"

namespace engine {
namespace {
constexpr std::size_t kMaxLink = 1024;

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool plainUrlChars(const std::string& s) {
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  }
  return true;
}
}  // namespace

// Splits at the dots and checks each part. "com.example" passes; "game" has too few parts, and
// "com..app" or "com." yields an empty part and fails. The casts to unsigned char are needed
// because the character tests are undefined for negative values.
bool validPackageId(const std::string& id) {
  if (id.empty() || id.size() > 255) return false;
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = id.find('.', start);
    std::string part = id.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
    for (unsigned char c : part)
      if (!(std::isalnum(c) || c == '_')) return false;
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts >= 2;
}

std::string marketDetailsId(const std::string& url) {
  const char* prefix = "market://details?id=";
  if (!startsWith(url, prefix)) return "";
  return url.substr(std::char_traits<char>::length(prefix));
}

std::string withoutUserInfo(const std::string& url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return url;
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t authorityEnd = url.find_first_of("/?#", hostStart);
  const std::size_t at = url.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
  if (at == std::string::npos || at < hostStart) return url;
  return url.substr(0, hostStart) + url.substr(at + 1);
}

LinkCheck checkLink(const std::string& url, bool allowHttp) {
  if (url.empty()) return {false, "empty link"};
  if (url.size() > kMaxLink) return {false, "link longer than 1024 characters"};
  if (url.find('\0') != std::string::npos) return {false, "link holds a NUL character"};
  if (!plainUrlChars(url)) return {false, "link holds spaces, quotes or control characters"};
  if (url[0] == '-') return {false, "link starts with '-'"};
  if (startsWith(url, "market://")) {
    if (startsWith(url, "market://details?id=")) {
      // The identifier is all the text after "id=", so a further parameter such as "&x=1" makes it
      // invalid.
      std::string id = marketDetailsId(url);
      if (!validPackageId(id)) return {false, "not a valid store package identifier"};
      return {true, ""};
    }
    if (startsWith(url, "market://search?q=")) {
      std::string q = url.substr(18);
      for (unsigned char c : q)
        if (!(std::isalnum(c) || c == '+' || c == ':' || c == '.' || c == '_' || c == '-' || c == '%'))
          return {false, "store search text holds characters outside letters, digits and + : . _ - %"};
      return {true, ""};
    }
    return {false, "only store details and search links are allowed"};
  }
  auto hostOk = [&](std::size_t schemeLen) {
    std::string rest = url.substr(schemeLen);
    std::size_t end = rest.find_first_of("/?#");
    std::string host = rest.substr(0, end);
    if (host.empty()) return false;
    if (host.find('@') != std::string::npos) return false;  // no user:password@ tricks
    return true;
  };
  if (startsWith(url, "https://")) {
    if (!hostOk(8)) return {false, "link has no plain host"};
    return {true, ""};
  }
  if (startsWith(url, "http://")) {
    if (!allowHttp) return {false, "http links are not allowed by the settings"};
    if (!hostOk(7)) return {false, "link has no plain host"};
    return {true, ""};
  }
  return {false, "scheme not allowed (only market:, https: and, where allowed, http:)"};
}

void logRefusedLink(const std::string& url, const std::string& reason) {
  // The user part goes before the cut; cutting first could drop the @ and leave a long password in
  // the log.
  std::string shown = withoutUserInfo(url).substr(0, 120);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  logEngine("refused to open \"" + shown + "\": " + reason);
}

}  // namespace engine
