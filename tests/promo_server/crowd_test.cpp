// The sample server against clients that would hold it: idle and slow connections, too
// many from one address, pipelined requests, requests asking for a file many times over,
// and bodies it does not take. The bounds here are against hanging, not speed checks: the
// crowd's latency figures come from bench_server_crowd.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "promo_server/server_process.h"

namespace {

using namespace promo_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

/// A root with one file of known bytes, 100 kB.
class Crowd : public testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path() / "root";
    fs::create_directories(root_);
    for (int i = 0; i < 100 * 1024; ++i) file_ += static_cast<char>('a' + i % 26);
    writeFile(root_ / "big.bin", file_);
    writeFile(root_ / "one.txt", "one");
    writeFile(root_ / "two.txt", "two");
  }

  std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--root", root_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return ServerProcess::start(args);
  }

  ScratchDir scratch_;
  fs::path root_;
  std::string file_;
};

/// A request that should be answered while the crowd is there.
std::optional<RawResponse> freshProbe(int port, const char* source = nullptr) {
  RawConnection fresh(port, source);
  if (!fresh.send("GET /probe HTTP/1.1\r\nHost: x\r\n\r\n")) return std::nullopt;
  return fresh.answer(false, 5s);
}

TEST_F(Crowd, SlowAndIdleConnectionsDoNotKeepOthersWaiting) {
  auto server = start();
  ASSERT_NE(server, nullptr);
  // More of each than a fixed pool of workers would have, spread over a few addresses: slow
  // heads (a line every 0.5 s, all the time), kept-alive connections after an answer, and
  // connections that say nothing.
  std::vector<std::unique_ptr<RawConnection>> slow, kept, silent;
  for (int i = 0; i < 64; ++i) {
    const std::string source = "127.0.1." + std::to_string(1 + i % 8);
    slow.push_back(std::make_unique<RawConnection>(server->port(), source.c_str()));
    ASSERT_TRUE(slow.back()->send("GET /one.txt HTTP/1.1\r\n"));
    kept.push_back(std::make_unique<RawConnection>(server->port(), source.c_str()));
    ASSERT_TRUE(kept.back()->send("GET /one.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
    silent.push_back(std::make_unique<RawConnection>(server->port(), source.c_str()));
  }
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    while (!done) {
      for (auto& c : slow) c->send("X-Slow: line\r\n");
      std::this_thread::sleep_for(500ms);
    }
  });
  for (int round = 0; round < 3; ++round) {
    const auto res = freshProbe(server->port());
    EXPECT_TRUE(res && res->status == 204) << "round " << round;
    std::this_thread::sleep_for(200ms);
  }
  done = true;
  feeder.join();
  for (auto& c : kept) EXPECT_TRUE(c->answer(false, 5s));
}

TEST_F(Crowd, HeadsThatTakeTooLongAndSilentConnectionsAreLetGo) {
  auto server = start({"--head-timeout", "0.6", "--idle-timeout", "0.3"});
  ASSERT_NE(server, nullptr);
  RawConnection slow(server->port());
  RawConnection silent(server->port());
  RawConnection kept(server->port());
  ASSERT_TRUE(kept.send("GET /one.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(kept.answer());
  ASSERT_TRUE(slow.send("GET /one.txt HTTP/1.1\r\n"));
  // A line every 0.2 s never lets a per-read timeout fire; the head's own deadline does.
  for (int i = 0; i < 5; ++i) {
    slow.send("X-Slow: line\r\n");
    std::this_thread::sleep_for(200ms);
  }
  const auto refused = slow.answer(false, 5s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 408);
  EXPECT_TRUE(slow.endsWithin(5s));
  EXPECT_TRUE(silent.endsWithin(5s));
  EXPECT_TRUE(kept.endsWithin(5s));
  EXPECT_EQ(silent.unread(), "") << "a connection that never asked is closed without a word";
}

TEST_F(Crowd, OneClientsConnectionsAreBoundedWithoutShuttingOutAnother) {
  auto server = start({"--max-per-client", "4", "--max-connections", "6"});
  ASSERT_NE(server, nullptr);
  std::vector<std::unique_ptr<RawConnection>> mine;
  for (int i = 0; i < 4; ++i) {
    mine.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.2"));
    std::this_thread::sleep_for(20ms);  // an order of arrival the server can see
  }
  RawConnection other(server->port(), "127.0.0.3");
  ASSERT_TRUE(other.send("GET /one.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(other.answer());

  // A fifth from the same address still gets its answer: its own longest-waiting one makes room.
  auto res = freshProbe(server->port(), "127.0.0.2");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  EXPECT_TRUE(mine[0]->endsWithin(5s));
  EXPECT_FALSE(mine[1]->endsWithin(100ms));
  EXPECT_FALSE(other.endsWithin(100ms)) << "another client's connection is not the one ended";

  // At the bound in all (6: three of mine, the other, two more), a newcomer from yet another
  // address ends the longest waiting of all.
  std::this_thread::sleep_for(100ms);  // the server sees the fresh connection's end
  RawConnection more1(server->port(), "127.0.0.5"), more2(server->port(), "127.0.0.5");
  res = freshProbe(server->port(), "127.0.0.4");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  EXPECT_TRUE(mine[1]->endsWithin(5s));
}

TEST_F(Crowd, PipelinedRequestsAreAnsweredEachInOrder) {
  auto server = start();
  ASSERT_NE(server, nullptr);
  for (int count : {2, 3, 5}) {
    SCOPED_TRACE(count);
    RawConnection connection(server->port());
    std::string requests;
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
      const bool odd = i % 2 == 1;
      requests += std::string(odd ? "GET /two.txt" : "GET /one.txt") + " HTTP/1.1\r\nHost: x\r\n\r\n";
      expected.push_back(odd ? "two" : "one");
    }
    requests += "HEAD /big.bin HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(connection.send(requests));
    for (int i = 0; i < count; ++i) {
      const auto res = connection.answer();
      ASSERT_TRUE(res) << "answer " << i + 1;
      EXPECT_EQ(res->body, expected[i]);
    }
    const auto head = connection.answer(/*toHead=*/true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->field("Content-Length"), std::to_string(file_.size()));
    EXPECT_EQ(connection.unread(), "");
  }
}

TEST_F(Crowd, ARequestGetsTheFileOnceHoweverManyRangesItNames) {
  auto server = start();
  ASSERT_NE(server, nullptr);
  const std::string size = std::to_string(file_.size());
  std::string thousand = "bytes=0-";
  for (int i = 1; i < 1000; ++i) thousand += ",0-";
  struct Case {
    std::string range;
    int status;
    std::string body;  ///< checked when the status is 200 or a single-range 206
  };
  for (const Case& c : {Case{thousand, 200, file_}, Case{"bytes=0-99,50-149", 200, file_},
                        Case{"bytes=10-19", 206, file_.substr(10, 10)}, Case{"bytes=-3", 206, file_.substr(file_.size() - 3)},
                        Case{"bytes=200000-", 416, ""}}) {
    SCOPED_TRACE(c.range.substr(0, 40));
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.send("GET /big.bin HTTP/1.1\r\nHost: x\r\nRange: " + c.range + "\r\n\r\n"));
    const auto res = connection.answer();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 416) {
      EXPECT_EQ(res->field("Content-Range"), "bytes */" + size);
    } else {
      EXPECT_EQ(res->body, c.body);
    }
  }

  // A few disjoint ranges come as the parts of one multipart answer, in the order asked.
  RawConnection connection(server->port());
  ASSERT_TRUE(connection.send("GET /big.bin HTTP/1.1\r\nHost: x\r\nRange: bytes=500-509, 0-4\r\n\r\n"));
  const auto res = connection.answer();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 206);
  const std::string type = res->field("Content-Type");
  ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u) << type;
  const std::string mark = "--" + type.substr(type.find('=') + 1);
  const std::string expected = mark + "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 500-509/" +
                               size + "\r\n\r\n" + file_.substr(500, 10) + "\r\n" + mark +
                               "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 0-4/" + size +
                               "\r\n\r\n" + file_.substr(0, 5) + "\r\n" + mark + "--\r\n";
  EXPECT_EQ(res->body, expected);
}

TEST_F(Crowd, BodiesAndBadHeadsAreAnsweredWithoutBeingReadAndTheConnectionCloses) {
  auto server = start();
  ASSERT_NE(server, nullptr);
  struct Case {
    std::string bytes;
    int status;
  };
  // Only the heads of the bodies are sent: an answer that waits for the body never comes.
  // What follows a body that was not read, or a bad head, cannot start a request.
  for (const Case& c : {Case{"POST /one.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 1572864000\r\n\r\n", 405},
                        Case{"POST /one.txt HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n"
                             "Content-Length: 2516582\r\n\r\n\x1f\x8b\x08\x00",
                             405},
                        Case{"PUT /one.txt HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n", 405},
                        Case{"GET /one.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", 200},
                        Case{"GET /one.txt HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", 431},
                        Case{"GET /one.txt HTTP/1.1\r\nX-Big: " + std::string(20000, 'b'), 431},
                        Case{"GET /one.txt HTTP/1.1\r\nBroken\r\n\r\n", 400},
                        Case{"GET /one.txt HTTP/3\r\n\r\n", 505}}) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.send(c.bytes));
    const auto res = connection.answer(false, 5s);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->field("Connection"), "close");
    EXPECT_TRUE(connection.endsWithin(5s));
  }
  // Without a body the connection stays for the next request.
  RawConnection connection(server->port());
  ASSERT_TRUE(connection.send("DELETE /one.txt HTTP/1.1\r\nHost: x\r\n\r\nGET /two.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
  const auto refused = connection.answer();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 405);
  EXPECT_EQ(refused->field("Allow"), "GET, HEAD");
  const auto next = connection.answer();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, "two");
}

}  // namespace
