#include "backend/desktop/curl_downloads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "support/png_bytes.h"
#include "engine/log.h"
#include "support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using engine::DownloadLimits;
using engine::DownloadResult;
using engine::Downloads;
using engine::desktop::CurlDownloads;
using testsupport::LoopbackServer;

// Polls until every transfer has reported. The guard only stops a hung test; it is not a
// speed check.
void drain(Downloads& downloads, std::chrono::seconds guard = 15s) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (downloads.inFlight() > 0 && std::chrono::steady_clock::now() < deadline)
    downloads.poll(20);
  ASSERT_EQ(downloads.inFlight(), 0u) << "transfers still running after the guard";
}

std::optional<DownloadResult> fetchText(Downloads& downloads, const std::string& url) {
  std::optional<DownloadResult> out;
  downloads.getText(url, 1, [&](const DownloadResult& r) { out = r; });
  drain(downloads);
  return out;
}

std::optional<DownloadResult> fetchImage(Downloads& downloads, const std::string& url) {
  std::optional<DownloadResult> out;
  downloads.getImage(url, 1, [&](const DownloadResult& r) { out = r; });
  drain(downloads);
  return out;
}

std::vector<std::string> downloadLines(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const auto& line : log)
    if (line.rfind("engine: download ", 0) == 0) lines.push_back(line);
  return lines;
}

void serveChunked(httplib::Response& res, std::size_t total, std::size_t piece) {
  res.set_chunked_content_provider("text/plain", [total, piece](size_t offset, httplib::DataSink& sink) {
    if (offset >= total) {
      sink.done();
      return true;
    }
    const std::string block(std::min(piece, total - offset), 'x');
    return sink.write(block.data(), block.size());
  });
}

// A gzip member holding `text` in one stored deflate block.
std::string gzipStored(const std::string& text) {
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
  const auto n = static_cast<std::uint32_t>(text.size());
  out += '\x01';
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(~n & 0xFF);
  out += static_cast<char>((~n >> 8) & 0xFF);
  out += text;
  const std::uint32_t crc = netfixture::crc32(text);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((crc >> shift) & 0xFF);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
  return out;
}

// 800 KB that are not all alike, so a piece out of place would show.
std::string bulkText() {
  std::string out;
  for (int i = 0; out.size() < 800 * 1024; ++i) out += std::to_string(i) + ",";
  return out;
}

class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("  line one\r\n\tline two \n\n", "text/plain");
    });
    server.get("/redirect/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      const int left = std::stoi(req.matches[1]);
      res.set_redirect(left == 0 ? "/text" : "/redirect/" + std::to_string(left - 1));
    });
    server.get("/loop", [this](const httplib::Request&, httplib::Response& res) {
      ++loopHits;
      res.set_redirect("/loop");
    });
    server.get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    server.get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
      serveChunked(res, 10u << 20, 64u << 10);
    });
    server.get("/huge-declared", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200000, 'x'), "text/plain");
    });
    server.get("/exact-limit", [](const httplib::Request&, httplib::Response& res) {
      serveChunked(res, 64u << 10, 4096);
    });
    server.get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (!server.sleepUnlessStopping(100ms)) return false;
        return sink.write("x", 1);
      });
    });
    server.get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      server.sleepUnlessStopping(60s);
      res.set_content("late", "text/plain");
    });
    server.get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server.sleepUnlessStopping(200ms);
      res.set_content("slow", "text/plain");
    });
    server.get("/packed", [this](const httplib::Request& req, httplib::Response& res) {
      acceptEncoding = req.get_header_value("Accept-Encoding");
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzipStored(std::string(1000, 'a')), "text/plain");
    });
    server.get("/bulk", [](const httplib::Request&, httplib::Response& res) { res.set_content(bulkText(), "text/plain"); });
    server.get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(netfixture::encodePng(3, 2, netfixture::testPixels(3, 2)), "image/png");
    });
    server.get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(netfixture::pngSignatureAndHeader(20000, 20000), "image/png");
    });
    server.get("/drawing.svg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>",
                      "image/svg+xml");
    });
    server.get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<!doctype html><html><body>hi</body></html>", "image/png");
    });
    server.get("/anim.gif", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), "image/gif");
    });
    server.get("/cut.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(netfixture::encodePng(16, 16, netfixture::testPixels(16, 16)).substr(0, 60),
                      "image/png");
    });
    server.start();
  }

  std::atomic<int> loopHits{0};
  std::string acceptEncoding = "unset";
  // Declared last, so it goes first: it stops and waits for the handlers, which write the
  // members above, before those are destroyed.
  LoopbackServer server;
};

// A body that is all there at once (loopback, a fast network) is taken in a budget at a time,
// so no frame copies a whole picture; the pieces still make up the body exactly.
TEST_F(DownloadsTest, ABigBodyIsTakenInOverSeveralPolls) {
  DownloadLimits limits;
  limits.maxTextBytes = 1 << 20;
  limits.receiveBytesPerPoll = 64 * 1024;
  CurlDownloads downloads(limits);
  std::optional<DownloadResult> result;
  downloads.getText(server.url("/bulk"), 1, [&](const DownloadResult& r) { result = r; });
  int polls = 0;
  for (; polls < 5000 && !result; ++polls) downloads.poll(50);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->body, bulkText());
  // At most the budget and one more piece of curl's (16 KB) per poll.
  EXPECT_GE(polls, static_cast<int>(bulkText().size() / (64 * 1024 + 16 * 1024)));
}

TEST_F(DownloadsTest, TextArrivesUnchanged) {
  CurlDownloads downloads;
  auto result = fetchText(downloads, server.url("/text"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "  line one\r\n\tline two \n\n");
  EXPECT_EQ(result->error, "");
  EXPECT_EQ(result->image, nullptr);
}

TEST_F(DownloadsTest, CompressedBodiesAreNotInflated) {
  // Nothing asks for compression and nothing is inflated, so the size bound counts real bytes.
  CurlDownloads downloads;
  auto result = fetchText(downloads, server.url("/packed"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(acceptEncoding, "");
  EXPECT_EQ(result->body, gzipStored(std::string(1000, 'a')));
}

TEST_F(DownloadsTest, FailuresReportOneLineEach) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/x";
  struct Case {
    std::string url;
    long status;
    std::string errorHas;
  } cases[] = {
      {server.url("/missing"), 404, "HTTP status 404"},
      {refused, 0, ""},
      {server.url("/huge-chunked"), 200, "body over 65536 bytes"},
      {server.url("/huge-declared"), 200, "body over 65536 bytes"},
      {server.url("/loop"), 302, "more than 3 redirects"},
      {server.url("/to-file"), 302, ""},
      {"file:///etc/hostname", 0, "scheme file not allowed"},
      {"ftp://127.0.0.1/x", 0, "scheme ftp not allowed"},
      {"not a url", 0, "malformed URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CurlDownloads downloads;
    engine::startLogCapture();
    auto result = fetchText(downloads, c.url);
    const auto lines = downloadLines(engine::stopLogCapture());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->body, "");
    EXPECT_FALSE(result->error.empty());
    EXPECT_NE(result->error.find(c.errorHas), std::string::npos) << result->error;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "engine: download " + c.url + " failed: " + result->error);
  }
}

TEST_F(DownloadsTest, RedirectLoopStopsAfterTheLimit) {
  CurlDownloads downloads;
  auto result = fetchText(downloads, server.url("/loop"));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(loopHits.load(), 4);  // the first request and three redirects followed
}

TEST_F(DownloadsTest, BoundsAreInclusive) {
  CurlDownloads downloads;
  // "/redirect/<n>" answers with n + 1 redirects before the text.
  auto three = fetchText(downloads, server.url("/redirect/2"));
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->ok) << three->error;
  EXPECT_EQ(three->body, "  line one\r\n\tline two \n\n");
  auto four = fetchText(downloads, server.url("/redirect/3"));
  ASSERT_TRUE(four);
  EXPECT_FALSE(four->ok);

  auto exact = fetchText(downloads, server.url("/exact-limit"));
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->ok) << exact->error;
  EXPECT_EQ(exact->body.size(), 64u << 10);
}

TEST_F(DownloadsTest, HttpOnlyWhenAllowed) {
  DownloadLimits limits;
  limits.allowHttp = false;
  CurlDownloads downloads(limits);
  auto result = fetchText(downloads, server.url("/text"));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->status, 0);
}

TEST_F(DownloadsTest, StalledServersAreCut) {
  DownloadLimits limits;
  limits.lowSpeedBytesPerSecond = 64;
  limits.lowSpeedSeconds = 1;
  limits.totalTimeoutMs = 2000;
  for (const char* path : {"/trickle", "/silent"}) {
    SCOPED_TRACE(path);
    CurlDownloads downloads(limits);
    auto result = fetchText(downloads, server.url(path));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_FALSE(result->error.empty());
  }
}

TEST_F(DownloadsTest, TotalTimeoutCutsATrickleAboveTheSpeedFloor) {
  DownloadLimits limits;
  limits.lowSpeedBytesPerSecond = 1;  // the trickle's 10 bytes/s pass this
  limits.lowSpeedSeconds = 1;
  limits.totalTimeoutMs = 1000;
  CurlDownloads downloads(limits);
  auto result = fetchText(downloads, server.url("/trickle"));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
}

TEST_F(DownloadsTest, ImageDecodesToRgba) {
  CurlDownloads downloads;
  auto result = fetchImage(downloads, server.url("/picture.png"));
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->ok) << result->error;
  ASSERT_NE(result->image, nullptr);
  EXPECT_EQ(result->image->width, 3);
  EXPECT_EQ(result->image->height, 2);
  EXPECT_EQ(result->image->rgba, netfixture::testPixels(3, 2));
  EXPECT_EQ(result->body, "");
}

TEST_F(DownloadsTest, ImageThatIsNotAPictureFails) {
  for (const char* path : {"/huge.png", "/drawing.svg", "/page.html", "/anim.gif", "/cut.png"}) {
    SCOPED_TRACE(path);
    CurlDownloads downloads;
    auto result = fetchImage(downloads, server.url(path));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->image, nullptr);
    EXPECT_FALSE(result->error.empty());
  }
  CurlDownloads downloads;
  auto huge = fetchImage(downloads, server.url("/huge.png"));
  ASSERT_TRUE(huge);
  EXPECT_NE(huge->error.find("20000x20000"), std::string::npos) << huge->error;
}

TEST_F(DownloadsTest, ImageBodyBoundApplies) {
  DownloadLimits limits;
  limits.maxImageBytes = 50;
  CurlDownloads downloads(limits);
  auto result = fetchImage(downloads, server.url("/picture.png"));
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->error, "body over 50 bytes");
}

TEST_F(DownloadsTest, CredentialsStayOutOfTheLog) {
  const std::string base = "http://kid:hunter2@127.0.0.1:" + std::to_string(server.port());
  // The second one does not parse (a line break), so it takes the fallback path.
  for (const std::string& url : {base + "/missing", base + "/missing\nengine: fake"}) {
    SCOPED_TRACE(url);
    CurlDownloads downloads;
    engine::startLogCapture();
    auto result = fetchText(downloads, url);
    const auto log = engine::stopLogCapture();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].find("hunter2"), std::string::npos) << log[0];
    EXPECT_EQ(log[0].find('\n'), std::string::npos);
    EXPECT_NE(log[0].find("127.0.0.1"), std::string::npos) << log[0];
  }
}

TEST_F(DownloadsTest, CancelledOwnersGetNoCallback) {
  CurlDownloads downloads;
  int calledOne = 0, calledTwo = 0;
  downloads.getText(server.url("/slow"), 1, [&](const DownloadResult&) { ++calledOne; });
  downloads.getText(server.url("/slow"), 2, [&](const DownloadResult& r) {
    ++calledTwo;
    EXPECT_TRUE(r.ok) << r.error;
  });
  downloads.poll(10);  // both requests are under way
  downloads.getText("file:///etc/hostname", 1, [&](const DownloadResult&) { ++calledOne; });
  EXPECT_EQ(downloads.inFlight(), 3u);
  downloads.cancelOwner(1);
  EXPECT_EQ(downloads.inFlight(), 1u);
  drain(downloads);
  EXPECT_EQ(calledOne, 0);
  EXPECT_EQ(calledTwo, 1);
}

TEST_F(DownloadsTest, CallbacksMayReenter) {
  // Both fail at once, so both are ready in the same poll: the first cancels the second.
  CurlDownloads downloads;
  int secondRan = 0, chainedRan = 0;
  downloads.getText("ftp://127.0.0.1/a", 1, [&](const DownloadResult&) {
    downloads.cancelOwner(2);
    downloads.getText(server.url("/text"), 3, [&](const DownloadResult& r) {
      ++chainedRan;
      EXPECT_TRUE(r.ok);
    });
  });
  downloads.getText("ftp://127.0.0.1/b", 2, [&](const DownloadResult&) { ++secondRan; });
  downloads.poll();
  EXPECT_EQ(secondRan, 0);
  EXPECT_EQ(chainedRan, 0);  // started inside a callback: reports from a later poll
  drain(downloads);
  EXPECT_EQ(chainedRan, 1);
  EXPECT_EQ(secondRan, 0);

  // A callback may destroy the object that runs it; the other ready callbacks do not run.
  auto owned = std::make_unique<CurlDownloads>();
  int laterRan = 0;
  owned->getText("ftp://127.0.0.1/c", 1, [&](const DownloadResult&) { owned.reset(); });
  owned->getText("ftp://127.0.0.1/d", 1, [&](const DownloadResult&) { ++laterRan; });
  owned->poll();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(laterRan, 0);
}

TEST_F(DownloadsTest, DestructorCancelsWithoutCallbacks) {
  int ran = 0;
  {
    CurlDownloads downloads;
    downloads.getText(server.url("/slow"), 1, [&](const DownloadResult&) { ++ran; });
    downloads.poll(10);
    downloads.getText("ftp://127.0.0.1/x", 1, [&](const DownloadResult&) { ++ran; });
  }
  EXPECT_EQ(ran, 0);
}

TEST_F(DownloadsTest, FileDescriptorsStayFlat) {
  engine::configureLog({.toStderr = false});  // 300 expected 404 lines
  CurlDownloads downloads;
  auto runBatch = [&](int count) {
    int ok = 0;
    for (int i = 0; i < count; ++i) {
      downloads.getText(server.url("/text"), 1, [&](const DownloadResult& r) { ok += r.ok; });
      downloads.getText(server.url("/missing"), 1, [](const DownloadResult&) {});
      drain(downloads);
    }
    return ok;
  };
  EXPECT_EQ(runBatch(10), 10);
  const int before = testsupport::openFdCount();
  EXPECT_EQ(runBatch(300), 300);
  // Kept-alive connections on both ends may move the count by a few, never with the count.
  EXPECT_LE(testsupport::openFdCount(), before + 4);
  engine::configureLog({});
}

TEST(DownloadsHttps, CertificateIsChecked) {
  LoopbackServer secure(true);
  secure.get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure hello", "text/plain");
  });
  secure.start();
  ASSERT_FALSE(secure.caFile().empty());

  DownloadLimits trusting;
  trusting.caFile = secure.caFile();
  {
    CurlDownloads downloads(trusting);
    for (const std::string& url :
         {secure.url("/hello"), "https://localhost:" + std::to_string(secure.port()) + "/hello"}) {
      auto result = fetchText(downloads, url);
      ASSERT_TRUE(result);
      EXPECT_TRUE(result->ok) << url << ": " << result->error;
      EXPECT_EQ(result->body, "secure hello");
    }
  }
  {
    CurlDownloads downloads;  // system trust only
    auto result = fetchText(downloads, secure.url("/hello"));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->status, 0);
  }
}

// Once on https, a redirect never leads back to plain http, whatever allowHttp says: the
// answer would be used as if it had come over https.
TEST(DownloadsHttps, RedirectNeverLeavesHttps) {
  std::atomic<int> plainHits{0};
  LoopbackServer plain;
  LoopbackServer secure(true);
  plain.get("/hello", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("plain hello", "text/plain");
  });
  plain.get("/up", [&secure](const httplib::Request&, httplib::Response& res) { res.set_redirect(secure.url("/hello")); });
  secure.get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure hello", "text/plain");
  });
  secure.get("/down", [&plain](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain.url("/hello")); });
  secure.get("/side", [&secure](const httplib::Request&, httplib::Response& res) { res.set_redirect(secure.url("/hello")); });
  secure.get("/side-then-down", [&secure](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(secure.url("/down"));
  });
  plain.start();
  secure.start();

  struct Case {
    const char* name;
    std::string url;
    bool allowHttp;
    bool ok;
    const char* body;
  } cases[] = {
      {"https to http, http allowed", secure.url("/down"), true, false, ""},
      {"https to http, http refused", secure.url("/down"), false, false, ""},
      {"https to https to http", secure.url("/side-then-down"), true, false, ""},
      {"https to https", secure.url("/side"), false, true, "secure hello"},
      {"http to https, http allowed", plain.url("/up"), true, true, "secure hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadLimits limits;
    limits.caFile = secure.caFile();
    limits.allowHttp = c.allowHttp;
    CurlDownloads downloads(limits);
    auto result = fetchText(downloads, c.url);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ok, c.ok) << result->error;
    EXPECT_EQ(result->body, c.body);
    if (!c.ok) {
      EXPECT_EQ(result->error, "redirected from https to another scheme");
    }
  }
  EXPECT_EQ(plainHits, 0) << "a redirect from https reached the plain server";
}

}  // namespace
