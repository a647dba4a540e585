// The sample server's parts on their own: request heads, ranges, the choice of a stored
// compressed form, hashed names and the connection table's bounds.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "caching.h"
#include "connection_table.h"
#include "encoding.h"
#include "http_head.h"
#include "ranges.h"

namespace {

using promo::ByteRange;
using promo::RangeAnswer;

TEST(RequestHead, ReadsTheRequestLineFieldsAndBodyFraming) {
  const std::string text =
      "\r\nGET /a%2e%2E/b+c?id=Kite+Studio&x=%2B HTTP/1.1\r\nHost: x\r\ncontent-length:  0 \r\n"
      "Connection: keep-alive, Close\r\n\r\nGET /next HTTP/1.1\r\n\r\n";
  const auto end = promo::headEnd(text);
  ASSERT_TRUE(end);
  EXPECT_EQ(text.substr(*end), "GET /next HTTP/1.1\r\n\r\n");
  const promo::ParsedHead parsed = promo::parseHead(std::string_view(text).substr(0, *end));
  ASSERT_EQ(parsed.status, 0);
  EXPECT_EQ(parsed.head.method, "GET");
  EXPECT_EQ(parsed.head.path, "/a../b+c");
  EXPECT_EQ(promo::queryValue(parsed.head.query, "id"), "Kite Studio");
  EXPECT_EQ(promo::queryValue(parsed.head.query, "x"), "+");
  EXPECT_FALSE(promo::queryValue(parsed.head.query, "nope"));
  EXPECT_EQ(*parsed.head.field("HOST"), "x");
  EXPECT_FALSE(parsed.head.hasBody());
  EXPECT_FALSE(parsed.head.keepAlive());

  EXPECT_TRUE(promo::parseHead("GET / HTTP/1.1\r\n\r\n").head.keepAlive());
  EXPECT_FALSE(promo::parseHead("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n").head.keepAlive());

  EXPECT_FALSE(promo::headEnd("GET / HTTP/1.1\r\nHost: x\r\n"));
  EXPECT_EQ(promo::headEnd("GET / HTTP/1.1\nHost: x\n\nrest"), std::string("GET / HTTP/1.1\nHost: x\n\n").size());
}

TEST(RequestHead, RefusesMalformedHeads) {
  struct Case {
    const char* head;
    int status;
    bool body = false;
  };
  for (const Case& c : {
           Case{"GET /x HTTP/1.1\r\n\r\n", 0},
           Case{"POST /x HTTP/1.1\r\nContent-Length: 1572864000\r\n\r\n", 0, true},
           Case{"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 0, true},
           Case{"GET /x HTTP/1.0\r\n\r\n", 0},
           Case{"GET /x HTTP/2.0\r\n\r\n", 505},
           Case{"GET /x\r\n\r\n", 400},
           Case{"GET  /x HTTP/1.1\r\n\r\n", 400},
           Case{"G(T /x HTTP/1.1\r\n\r\n", 400},
           Case{"GET /x HTTP/1.1\r\nNo colon\r\n\r\n", 400},
           Case{"GET /x HTTP/1.1\r\nName : v\r\n\r\n", 400},
           Case{"GET /x HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", 400},
           Case{"GET /x HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
           Case{"GET /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
           Case{"GET /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
       }) {
    SCOPED_TRACE(c.head);
    const promo::ParsedHead parsed = promo::parseHead(c.head);
    EXPECT_EQ(parsed.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(parsed.head.hasBody(), c.body);
    }
  }
}

TEST(Ranges, AFewDisjointRangesOrTheWholeFile) {
  struct Case {
    std::string header;
    RangeAnswer answer;
    std::vector<ByteRange> ranges;
  };
  constexpr std::uint64_t size = 1000;
  std::string thousandWhole = "bytes=";
  for (int i = 0; i < 1000; ++i) thousandWhole += (i ? ",0-" : "0-");
  for (const Case& c : std::vector<Case>{
           {"bytes=0-99", RangeAnswer::Partial, {{0, 99}}},
           {"bytes=990-2000", RangeAnswer::Partial, {{990, 999}}},
           {"bytes=900-", RangeAnswer::Partial, {{900, 999}}},
           {"bytes=-10", RangeAnswer::Partial, {{990, 999}}},
           {"bytes=-5000", RangeAnswer::Partial, {{0, 999}}},
           {"Bytes= 500-599 , ,0-9", RangeAnswer::Partial, {{500, 599}, {0, 9}}},
           {"bytes=0-9,10-19", RangeAnswer::Partial, {{0, 9}, {10, 19}}},  // touching is not overlapping
           {"bytes=0-9,5000-6000", RangeAnswer::Partial, {{0, 9}}},      // past the end: dropped
           {"bytes=1000-", RangeAnswer::Unsatisfiable, {}},
           {"bytes=5000-6000,-0", RangeAnswer::Unsatisfiable, {}},
           {"bytes=0-9,5-14", RangeAnswer::Whole, {}},        // overlapping
           {"bytes=0-,-1", RangeAnswer::Whole, {}},           // overlapping once clipped
           {thousandWhole, RangeAnswer::Whole, {}},           // too many
           {"bytes=0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14,16-16", RangeAnswer::Whole, {}},
           {"bytes=9-0", RangeAnswer::Whole, {}},             // malformed: ignored
           {"bytes=a-b", RangeAnswer::Whole, {}},
           {"bytes=", RangeAnswer::Whole, {}},
           {"items=0-9", RangeAnswer::Whole, {}},
       }) {
    SCOPED_TRACE(c.header.substr(0, 60));
    const promo::RangePlan plan = promo::planRanges(c.header, size);
    EXPECT_EQ(plan.answer, c.answer);
    ASSERT_EQ(plan.ranges.size(), c.ranges.size());
    for (std::size_t i = 0; i < c.ranges.size(); ++i) {
      EXPECT_EQ(plan.ranges[i].first, c.ranges[i].first);
      EXPECT_EQ(plan.ranges[i].last, c.ranges[i].last);
    }
  }
  EXPECT_EQ(promo::planRanges("bytes=0-9", 0).answer, RangeAnswer::Unsatisfiable);
  EXPECT_EQ(promo::planRanges("bytes=0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14", size).ranges.size(), 8u);
}

TEST(Encoding, TheClientsPreferenceAmongTheStoredForms) {
  using promo::Coding;
  struct Case {
    const char* accept;  ///< nullptr: no field
    bool brotli, gzip;
    Coding chosen;
  };
  for (const Case& c : {
           Case{"gzip, deflate, br", true, true, Coding::Brotli},
           Case{"gzip, deflate, br", false, true, Coding::Gzip},
           Case{"gzip, deflate, br", false, false, Coding::Identity},
           Case{"gzip", true, true, Coding::Gzip},
           Case{"br;q=0.5, gzip;q=0.8", true, true, Coding::Gzip},
           Case{"br;q=1.0, gzip;q=0.999", true, true, Coding::Brotli},
           Case{"BR ; Q=0.2, GZIP;q=0.1", true, true, Coding::Brotli},
           Case{"br;q=0, gzip;q=0", true, true, Coding::Identity},
           Case{"x-gzip", true, true, Coding::Gzip},
           Case{"*", true, true, Coding::Brotli},
           Case{"*;q=0.5, br;q=0", true, true, Coding::Gzip},
           Case{"gzip;q=0.5, identity", true, true, Coding::Identity},
           Case{"gzip;q=2, br;q=abc", true, true, Coding::Identity},  // malformed q-values: not named
           Case{"identity;q=0", true, true, Coding::Identity},           // nothing fits: the file itself
           Case{"", true, true, Coding::Identity},
           Case{nullptr, true, true, Coding::Identity},
       }) {
    SCOPED_TRACE(c.accept ? c.accept : "(none)");
    const auto field = c.accept ? std::optional<std::string_view>(c.accept) : std::nullopt;
    EXPECT_EQ(promo::chooseCoding(field, c.brotli, c.gzip), c.chosen);
  }
}

TEST(Caching, HashedNamesAreKeptForAYearAndEverythingElseIsAskedForAgain) {
  constexpr std::string_view year = "public, max-age=31536000, immutable";
  for (const char* path : {"/game/laundry-day.3f9a0c1d2e4b5a6f.wasm", "/game/laundry-day.3f9a0c1d2e4b5a6f.wasm.br",
                           "/content.part.0123456789abcdef.data.gz", "/a.ffffffffffffffff.js"}) {
    EXPECT_EQ(promo::cacheControlFor(path), year) << path;
  }
  for (const char* path : {"/game/", "/game/index.html", "/game/sw.js", "/game/deployment.json",
                           "/game/manifest.webmanifest", "/game/laundry-day.wasm", "/x.3F9A0C1D2E4B5A6F.wasm",
                           "/x.3f9a0c1d2e4b5a6.wasm", "/.3f9a0c1d2e4b5a6f.wasm", "/x.3f9a0c1d2e4b5a6f.",
                           "/x.3f9a0c1d2e4b5a6f", "/x.3f9a0c1d2e4b5a6f.wasm/", "/x-3f9a0c1d2e4b5a6f.wasm"}) {
    EXPECT_EQ(promo::cacheControlFor(path), "no-cache") << path;
  }
}

TEST(Caching, ConditionsCompareTagsAndDates) {
  const std::time_t when = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  EXPECT_EQ(promo::httpDate(when), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(promo::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), when);
  EXPECT_FALSE(promo::parseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"));
  EXPECT_TRUE(promo::noneMatchHits("\"a\", W/\"b\"", "\"b\""));
  EXPECT_TRUE(promo::noneMatchHits("*", "\"b\""));
  EXPECT_FALSE(promo::noneMatchHits("\"a-br\"", "\"a\""));
  EXPECT_TRUE(promo::ifRangeHolds("\"b\"", "\"b\"", when));
  EXPECT_FALSE(promo::ifRangeHolds("W/\"b\"", "\"b\"", when));
  EXPECT_TRUE(promo::ifRangeHolds("Sun, 06 Nov 1994 08:49:37 GMT", "\"b\"", when));
  EXPECT_FALSE(promo::ifRangeHolds("Sun, 06 Nov 1994 08:49:38 GMT", "\"b\"", when));
  EXPECT_FALSE(promo::ifRangeHolds("Sun, 06 Nov 1994 08:49:37 GMT", "\"b\"", std::nullopt));
}

/// One end of a socket pair stands for a connection; the other sees it shut down.
struct Pair {
  Pair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
  ~Pair() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int server() const { return fds[0]; }
  bool ended() const {
    char byte;
    return ::recv(fds[1], &byte, 1, MSG_DONTWAIT) == 0;
  }
  int fds[2] = {-1, -1};
};

TEST(ConnectionTable, ABoundEndsTheLongestWaitingConnectionInTheWayNeverOneAnswering) {
  promo::ConnectionTable table(/*total=*/4, /*perClient=*/2);
  Pair a1, a2, a3, b1, c1, d1;
  const auto idA1 = table.admit(a1.server(), "a");
  const auto idA2 = table.admit(a2.server(), "a");
  ASSERT_NE(idA1, 0u);
  ASSERT_NE(idA2, 0u);
  // The per-client bound: a's oldest waiting connection makes room for a's newcomer.
  const auto idA3 = table.admit(a3.server(), "a");
  ASSERT_NE(idA3, 0u);
  EXPECT_TRUE(a1.ended());
  EXPECT_FALSE(a2.ended());
  table.remove(idA1);  // as its owner does once it sees the end

  // The bound in all: b and c fill it; d's newcomer ends the longest waiting of anyone's.
  table.setAnswering(idA2, true);
  ASSERT_NE(table.admit(b1.server(), "b"), 0u);
  ASSERT_NE(table.admit(c1.server(), "c"), 0u);
  EXPECT_EQ(table.held(), 4u);
  ASSERT_NE(table.admit(d1.server(), "d"), 0u);
  EXPECT_FALSE(a2.ended()) << "a connection answering a request is never ended for room";
  EXPECT_TRUE(a3.ended());
  EXPECT_EQ(table.held(), 4u);

  // When everyone in the way is answering there is no room.
  promo::ConnectionTable busy(1, 1);
  Pair x, y;
  const auto idX = busy.admit(x.server(), "x");
  busy.setAnswering(idX, true);
  EXPECT_EQ(busy.admit(y.server(), "y"), 0u);
  EXPECT_FALSE(x.ended());
  busy.remove(idX);
}

}  // namespace
