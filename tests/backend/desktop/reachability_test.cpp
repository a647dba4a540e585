/*
 * Checks two decisions about reaching a URL: whether its host is this machine, and whether a list
 * of network interfaces contains one that leads outside. The first test passes URL strings
 * straight in. The second describes interfaces as short rows, which usable() links into an ifaddrs
 * list, so the result doesn't depend on the machine running the test.
 */
#include "backend/desktop/reachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

TEST(Reachability, LoopbackUrls) {
  struct Case {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1:8080/promo.xml", true},
      {"https://127.45.6.7/x", true},
      {"http://localhost/x", true},
      {"http://LocalHost:99/x", true},
      {"http://localhost./x", true},
      {"http://[::1]:8080/x", true},
      {"http://[::ffff:127.0.0.1]/x", true},
      {"https://user:pw@127.0.0.1/x", true},
      {"https://example.com/x", false},
      {"https://localhost.example.com/x", false},
      {"https://127.0.0.1.example.com/x", false},
      {"https://128.0.0.1/x", false},
      {"http://[::2]/x", false},
      {"http://[::ffff:10.0.0.1]/x", false},
      {"not a url", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::desktop::isLoopbackUrl(c.url), c.loopback) << c.url;
    // Only loopback rows are asked for reachability, because for the others the answer would vary
    // with the network of the test machine.
    if (c.loopback) {
      EXPECT_TRUE(engine::desktop::networkReachable(c.url)) << c.url;
    }
  }
}

struct Entry {
  const char* name;
  unsigned flags;
  int family;  // AF_INET, AF_INET6, or AF_UNSPEC for an entry without address
  // Read only for AF_INET and AF_INET6, so an AF_UNSPEC row can pass nullptr.
  const char* address;
};

// Builds a getifaddrs-style list by hand and applies the rule to it.
bool usable(std::initializer_list<Entry> entries) {
  // Keeps the name and both address forms beside the entry, whose pointers lead into the same
  // node.
  struct Node {
    ifaddrs entry{};
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    std::string name;
  };
  std::deque<Node> nodes;  // stable addresses
  for (const Entry& e : entries) {
    // Appending to a deque leaves references to earlier nodes valid; a vector would move them on
    // growth and break the pointers.
    Node& n = nodes.emplace_back();
    n.name = e.name;
    n.entry.ifa_name = n.name.data();
    n.entry.ifa_flags = e.flags;
    if (e.family == AF_INET) {
      n.v4.sin_family = AF_INET;
      inet_pton(AF_INET, e.address, &n.v4.sin_addr);
      n.entry.ifa_addr = reinterpret_cast<sockaddr*>(&n.v4);
    } else if (e.family == AF_INET6) {
      n.v6.sin6_family = AF_INET6;
      inet_pton(AF_INET6, e.address, &n.v6.sin6_addr);
      n.entry.ifa_addr = reinterpret_cast<sockaddr*>(&n.v6);
    }
    // The newest node keeps its null ifa_next, which ends the list.
    if (nodes.size() > 1) nodes[nodes.size() - 2].entry.ifa_next = &n.entry;
  }
  return engine::desktop::anyUsableInterface(nodes.empty() ? nullptr : &nodes.front().entry);
}

TEST(Reachability, InterfaceRule) {
  const unsigned upRunning = IFF_UP | IFF_RUNNING;
  const unsigned loopback = upRunning | IFF_LOOPBACK;
  EXPECT_FALSE(usable({})) << "no interfaces";
  EXPECT_FALSE(usable({{"lo", loopback, AF_INET, "127.0.0.1"}, {"lo", loopback, AF_INET6, "::1"}}))
      << "loopback only";
  EXPECT_FALSE(usable({{"eth0", IFF_UP, AF_INET, "192.168.1.5"}})) << "cable out";
  EXPECT_FALSE(usable({{"eth0", IFF_RUNNING, AF_INET, "192.168.1.5"}})) << "interface down";
  EXPECT_FALSE(usable({{"eth0", upRunning, AF_UNSPEC, nullptr}})) << "no address";
  EXPECT_FALSE(usable({{"wlan0", upRunning, AF_INET6, "fe80::1"}})) << "link-local IPv6 only";
  EXPECT_TRUE(usable({{"lo", loopback, AF_INET, "127.0.0.1"}, {"wlan0", upRunning, AF_INET, "192.168.1.5"}}))
      << "IPv4";
  EXPECT_TRUE(usable({{"wlan0", upRunning, AF_INET6, "fe80::1"}, {"wlan0", upRunning, AF_INET6, "2001:db8::5"}}))
      << "global IPv6";
}

}  // namespace
