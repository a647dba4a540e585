// The browser build's site as a static host serves it: the brotli and gzip forms stored
// beside a file sent by the request's Accept-Encoding, the program as application/wasm,
// hashed names kept for a year and the fixed names asked for again, and ranges and
// conditions that follow the form sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "promo_server/server_process.h"

namespace {

using namespace promo_test;
namespace fs = std::filesystem;

constexpr const char* kWasm = "/game/laundry-day.0123456789abcdef.wasm";

class StaticHost : public testing::Test {
 protected:
  void SetUp() override {
    site_ = scratch_.path() / "site";
    fs::create_directories(site_);
    const std::string wasm = "/laundry-day.0123456789abcdef.wasm";
    program_ = std::string("\0asm", 4) + std::string(3000, 'p');
    writeFile(site_ / wasm.substr(1), program_);
    writeFile(site_ / (wasm.substr(1) + ".br"), brotli_);
    writeFile(site_ / (wasm.substr(1) + ".gz"), gzip_);
    writeFile(site_ / "index.html", "<p>page</p>");
    writeFile(site_ / "index.html.gz", "gzip of the page");
    writeFile(site_ / "sw.js", "self.x = 1;");
    writeFile(site_ / "manifest.webmanifest", "{}");
    writeFile(site_ / "deployment.json", "{\"probeUrl\": \"{{BASE}}/probe\"}");
    writeFile(site_ / "deployment.json.gz", "gzip of the placeholder");
    writeFile(site_ / "page.js.gz", "an old gzip of page.js");
    writeFile(site_ / "page.js", "var page = 2;");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(site_ / "page.js.gz", now - std::chrono::hours(1));
    fs::last_write_time(site_ / "page.js", now);

    server_ = ServerProcess::start({"--root", kSampleRoot.string(), "--mount", "/game=" + site_.string()});
    ASSERT_NE(server_, nullptr);
  }

  /// One GET (or `method`) on a fresh connection with the given extra fields.
  RawResponse ask(const std::string& path, const std::string& fields = "", const std::string& method = "GET") {
    RawConnection connection(server_->port());
    EXPECT_TRUE(connection.send(method + " " + path + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n"));
    auto res = connection.answer(method == "HEAD");
    EXPECT_TRUE(res) << path;
    return res.value_or(RawResponse{});
  }

  ScratchDir scratch_;
  fs::path site_;
  std::string program_;
  const std::string brotli_ = "brotli form of the program";
  const std::string gzip_ = "gzip form of the program, a little longer";
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(StaticHost, TheProgramIsSentInTheFormTheClientAcceptsBest) {
  struct Case {
    const char* accept;  ///< the whole field line, or "" for none
    const char* encoding;
    const std::string* body;
  };
  std::vector<std::string> tags;
  for (const Case& c : {Case{"Accept-Encoding: gzip, deflate, br\r\n", "br", &brotli_},
                        Case{"Accept-Encoding: gzip\r\n", "gzip", &gzip_},
                        Case{"Accept-Encoding: br;q=0.4, gzip;q=0.9\r\n", "gzip", &gzip_},
                        Case{"Accept-Encoding: br;q=0, gzip;q=0\r\n", "", &program_},
                        Case{"Accept-Encoding: identity\r\n", "", &program_}, Case{"", "", &program_}}) {
    SCOPED_TRACE(c.accept);
    const RawResponse res = ask(kWasm, c.accept);
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, *c.body);
    EXPECT_EQ(res.field("Content-Encoding"), c.encoding);
    EXPECT_EQ(res.field("Content-Type"), "application/wasm");
    EXPECT_EQ(res.field("Vary"), "Accept-Encoding");
    EXPECT_EQ(res.field("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_FALSE(res.field("Last-Modified").empty());
    tags.push_back(res.field("ETag"));
  }
  // Each form has its own tag, so a cache never takes one form's validator for another's.
  EXPECT_NE(tags[0], tags[1]);
  EXPECT_NE(tags[1], tags[3]);
  EXPECT_NE(tags[0], tags[3]);
  EXPECT_EQ(tags[3], tags[4]);

  // HEAD says the same without the body.
  const RawResponse head = ask(kWasm, "Accept-Encoding: br\r\n", "HEAD");
  EXPECT_EQ(head.field("Content-Length"), std::to_string(brotli_.size()));
  EXPECT_EQ(head.field("Content-Encoding"), "br");
}

TEST_F(StaticHost, HashedNamesAreKeptForAYearAndFixedNamesAreAskedForAgain) {
  struct Case {
    const char* path;
    const char* cacheControl;
    const char* type;
  };
  for (const Case& c : {Case{"/game/", "no-cache", "text/html; charset=utf-8"},
                        Case{"/game/index.html", "no-cache", "text/html; charset=utf-8"},
                        Case{"/game/sw.js", "no-cache", "text/javascript; charset=utf-8"},
                        Case{"/game/deployment.json", "no-cache", "application/json"},
                        Case{"/game/manifest.webmanifest", "no-cache", "application/manifest+json"},
                        Case{"/game/laundry-day.0123456789abcdef.wasm.br", "public, max-age=31536000, immutable",
                             "application/octet-stream"}}) {
    SCOPED_TRACE(c.path);
    const RawResponse res = ask(c.path, "Accept-Encoding: gzip, br\r\n");
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.field("Cache-Control"), c.cacheControl);
    EXPECT_EQ(res.field("Content-Type"), c.type);
  }
  // The folder's address finds the page's stored form too.
  EXPECT_EQ(ask("/game/", "Accept-Encoding: gzip\r\n").body, "gzip of the page");
}

TEST_F(StaticHost, RangesAndConditionsFollowTheFormSent) {
  RawConnection connection(server_->port());
  const auto get = [&](const std::string& fields) {
    EXPECT_TRUE(connection.send(std::string("GET ") + kWasm + " HTTP/1.1\r\nHost: x\r\n" + fields + "\r\n"));
    return connection.answer().value_or(RawResponse{});
  };
  const RawResponse br = get("Accept-Encoding: br\r\n");
  const std::string brTag = br.field("ETag");
  const std::string gzTag = get("Accept-Encoding: gzip\r\n").field("ETag");

  RawResponse part = get("Accept-Encoding: br\r\nRange: bytes=0-5\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, brotli_.substr(0, 6));
  EXPECT_EQ(part.field("Content-Range"), "bytes 0-5/" + std::to_string(brotli_.size()));
  EXPECT_EQ(part.field("Content-Encoding"), "br");

  part = get("Accept-Encoding: gzip\r\nRange: bytes=-4\r\nIf-Range: " + gzTag + "\r\n");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, gzip_.substr(gzip_.size() - 4));
  // A range resumed against another form's tag gets the whole of the form it is sent now.
  const RawResponse whole = get("Accept-Encoding: gzip\r\nRange: bytes=0-5\r\nIf-Range: " + brTag + "\r\n");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, gzip_);

  const RawResponse current = get("Accept-Encoding: br\r\nIf-None-Match: " + brTag + "\r\n");
  EXPECT_EQ(current.status, 304);
  EXPECT_TRUE(current.body.empty());
  EXPECT_EQ(current.field("ETag"), brTag);
  EXPECT_EQ(current.field("Vary"), "Accept-Encoding");
  EXPECT_EQ(get("Accept-Encoding: gzip\r\nIf-None-Match: " + brTag + "\r\n").status, 200);
  EXPECT_EQ(get("If-Modified-Since: " + br.field("Last-Modified") + "\r\n").status, 304);
  EXPECT_EQ(get("If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n").status, 200);
}

TEST_F(StaticHost, TextDocumentsAndStaleFormsAreSentAsThemselves) {
  // deployment.json gets its placeholder filled: its stored gzip would still hold it.
  RawResponse res = ask("/game/deployment.json", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(res.body, "{\"probeUrl\": \"" + server_->base() + "/probe\"}");
  EXPECT_EQ(res.field("Content-Encoding"), "");
  EXPECT_EQ(res.field("Vary"), "");
  EXPECT_EQ(res.field("Last-Modified"), "");
  EXPECT_EQ(ask("/game/deployment.json", "If-None-Match: " + res.field("ETag") + "\r\n").status, 304);

  // A stored form older than its file is from a build before: the file itself is sent.
  res = ask("/game/page.js", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(res.body, "var page = 2;");
  EXPECT_EQ(res.field("Content-Encoding"), "");
  fs::last_write_time(site_ / "page.js.gz", fs::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_EQ(ask("/game/page.js", "Accept-Encoding: gzip\r\n").body, "an old gzip of page.js");
}

}  // namespace
