/*
 * Decides whether a network attempt is worth making by looking only at the probe URL's host and
 * the local interface list. networkReachable asks isLoopbackUrl first, and a loopback host ends
 * the question there. Otherwise it hands the getifaddrs list to anyUsableInterface and frees it
 * afterwards.
 */
#include "backend/desktop/reachability.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::desktop {
namespace {

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isLoopbackHost(std::string host) {
  host = lower(std::move(host));
  // A URL writes an IPv6 host as "[::1]", but inet_pton accepts only the bare "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (!host.empty() && host.back() == '.') host.pop_back();  // fully qualified "localhost."
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace

bool isLoopbackUrl(const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return false;
  bool loopback = false;
  char* host = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
    loopback = isLoopbackHost(host);
  }
  curl_free(host);
  curl_url_cleanup(parsed);
  return loopback;
}

bool anyUsableInterface(const struct ifaddrs* list) {
  for (const struct ifaddrs* it = list; it; it = it->ifa_next) {
    // getifaddrs may list an interface without an address.
    if (!it->ifa_addr) continue;
    const unsigned flags = it->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    if (it->ifa_addr->sa_family == AF_INET) return true;
    if (it->ifa_addr->sa_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
      // Every interface that is up has a link-local address; it leads nowhere beyond the link.
      if (!IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
        return true;
    }
  }
  return false;
}

bool networkReachable(const std::string& probeUrl) {
  if (isLoopbackUrl(probeUrl)) return true;
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  const bool usable = anyUsableInterface(list);
  freeifaddrs(list);
  return usable;
}

}  // namespace engine::desktop
