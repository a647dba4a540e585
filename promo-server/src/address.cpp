/*
 * Classifies hosts as loopback or wildcard by their parsed value and builds base addresses, with
 * bareHost first removing any IPv6 brackets.
 */
#include "address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace promo {

std::string bareHost(std::string_view host) {
  // The size test comes first because front() and back() are undefined on an empty view.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::string(host);
}

bool isLoopbackHost(std::string_view host) {
  const std::string bare = bareHost(host);
  if (bare == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, bare.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
  return false;
}

bool isWildcardHost(std::string_view host) {
  const std::string bare = bareHost(host);
  in_addr v4{};
  if (inet_pton(AF_INET, bare.c_str(), &v4) == 1) return v4.s_addr == htonl(INADDR_ANY);
  in6_addr v6{};
  if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_any, sizeof v6) == 0;
  return false;
}

std::string baseAddress(std::string_view scheme, std::string_view host, int port) {
  const std::string bare = bareHost(host);
  std::string out(scheme);
  out += "://";
  // Brackets keep an IPv6 literal's colons apart from the port's: ::1 with 8080 ends as
  // [::1]:8080.
  if (bare.find(':') != std::string::npos) {
    out += '[' + bare + ']';
  } else {
    out += bare;
  }
  out += ':' + std::to_string(port);
  return out;
}

}  // namespace promo
