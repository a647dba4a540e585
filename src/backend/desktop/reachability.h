#pragma once
// Whether a download has any chance: asks the OS for a usable network interface, without
// sending anything.
#include <string>

struct ifaddrs;

namespace engine::desktop {

/// Whether the OS reports a network path: a non-loopback interface that is up and running and
/// has an IPv4 address or a non-link-local IPv6 address (getifaddrs). When `probeUrl`'s host is
/// a loopback address (127.x, ::1, localhost), counts as reachable, so a local demo works
/// offline.
bool networkReachable(const std::string& probeUrl);

/// Whether the URL's host is a loopback address: 127.0.0.0/8, ::1 (also IPv4-mapped 127.x),
/// or "localhost". False for a URL that does not parse.
bool isLoopbackUrl(const std::string& url);

/// The interface rule of networkReachable applied to a getifaddrs list (may be null).
bool anyUsableInterface(const struct ifaddrs* list);

}  // namespace engine::desktop
