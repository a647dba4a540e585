// Runs the built promo-server as a child process on a free loopback port and checks what
// the game downloads from it: the start and end lines, the zone B document, the pictures
// they point at, the probe, the test-ad creatives, the refusals and the HTTPS mode.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <regex>
#include <string>
#include <vector>

#include "promo_server/server_process.h"

namespace fs = std::filesystem;

namespace {

using namespace promo_test;

// Empty parts are kept, so the count is one more than the number of separators: "a||b" gives "a",
// "" and "b", and an empty text gives one empty part. The exact field counts asserted below rest
// on this: a trailing '|' shows up as one field too many.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return parts;
    at = next + 1;
  }
}

// width and height are filled as soon as the IHDR chunk is read, while valid stays false until the
// chunk walk ends well, so a cut-off picture can carry a size and still be invalid.
struct PngInfo {
  bool valid = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Callers make sure that at + 3 lies inside the bytes. Each char goes through unsigned char first:
// where char is signed, 0x89 would widen to 0xFFFFFF89 and flood the higher bits. The bytes 00 00
// 02 00 give 512.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  return (std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

/// Reads the signature, the IHDR size and checks that the chunks run to IEND.
PngInfo inspectPng(const std::string& bytes) {
  PngInfo info;
  static const std::string signature("\x89PNG\r\n\x1a\n", 8);
  // 8 is the signature and 25 the whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data and 4
  // of checksum. With 33 bytes present, the fixed offsets read below, up to byte 23, are in range.
  if (bytes.size() < 8 + 25 || bytes.compare(0, 8, signature) != 0) return info;
  if (bigEndian32(bytes, 8) != 13 || bytes.compare(12, 4, "IHDR") != 0) return info;
  info.width = bigEndian32(bytes, 16);
  info.height = bigEndian32(bytes, 20);
  // The walk starts at the IHDR chunk again, so the first chunk goes through the same length check
  // as the later ones.
  std::size_t at = 8;
  // A chunk is 12 bytes of framing plus its data, so fewer than 12 bytes left cannot hold one. The
  // checksums are stepped over, not verified.
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = bigEndian32(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    // The sum is made in 64 bits so that a length near 4 GiB cannot wrap round and pass. For IHDR
    // it is 8 + 12 + 13 = 33, which is also where the next chunk starts.
    if (std::uint64_t(at) + 12 + length > bytes.size()) return info;
    at += 12 + length;
    if (type == "IEND") {
      // Bytes after IEND make the picture invalid, just as a missing IEND does.
      info.valid = at == bytes.size();
      return info;
    }
  }
  return info;
}

/// A reverse-domain store identifier such as com.kitestudio.puddlepip.
bool isStoreIdentifier(const std::string& text) {
  // At least one dot is needed and each part must begin with a lower-case letter, so "game" and
  // "com.Kite.x" fail. The match covers the whole text, so a stray space around an identifier
  // fails as well.
  static const std::regex id("[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+");
  return std::regex_match(text, id);
}

/// The value of a "key=value" field; the game reads fields by position.
std::string valueOf(const std::string& field) {
  // The cut is at the first '=', so a value may hold further ones. A field without '=' gives the
  // same empty text as "key=", and a check for a non-empty value therefore rejects both. The key
  // itself is not looked at.
  const std::size_t eq = field.find('=');
  return eq == std::string::npos ? std::string() : field.substr(eq + 1);
}

// GoogleTest builds a new fixture object for each test, so each one talks to its own server
// process over the repository's sample documents. The child is killed when server_ is destroyed,
// whether the test passed or not.
class SampleServer : public testing::Test {
 protected:
  void SetUp() override {
    server_ = ServerProcess::start({"--root", kSampleRoot.string(), "--port", "0"});
    // A fatal failure in SetUp keeps GoogleTest from running the test body, which is why the tests
    // use server_ and client_ without checking them. The reason has already been reported by
    // start().
    ASSERT_NE(server_, nullptr);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(10, 0);
  }

  // The ASSERT macros need a function returning void, so a missing answer is recorded with
  // ADD_FAILURE and an empty text is returned. With a wrong status the body is still returned and
  // the caller goes on.
  std::string fetchText(const std::string& path) {
    auto res = client_->Get(path.c_str());
    if (!res) {
      ADD_FAILURE() << "no answer for " << path;
      return {};
    }
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->body.find("{{BASE}}"), std::string::npos) << path << " still has a placeholder";
    return res->body;
  }

  /// Fetches a picture address written in a document; it must point back at this server.
  void expectPictureAt(const std::string& address, std::uint32_t width, std::uint32_t height) {
    // The slash closes the port number: without it, an address on port 41000 would pass as one on
    // port 4100.
    const std::string base = server_->base() + "/";
    ASSERT_EQ(address.rfind(base, 0), 0u) << address << " does not start with " << base;
    const std::string path = address.substr(base.size() - 1);
    auto res = client_->Get(path.c_str());
    // A fatal check in this helper ends only the helper; the calling test carries on with its next
    // field.
    ASSERT_TRUE(res) << "no answer for " << path;
    ASSERT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png") << path;
    const PngInfo png = inspectPng(res->body);
    EXPECT_TRUE(png.valid) << path << " is not a complete PNG";
    EXPECT_EQ(png.width, width) << path;
    EXPECT_EQ(png.height, height) << path;
    EXPECT_LT(res->body.size(), 150u * 1024) << path;
  }

  // An empty list splits into one empty part and fails on the count, and a space after a comma
  // fails on the identifier pattern.
  void expectFourIdentifiers(const std::string& joined) {
    const auto ids = split(joined, ',');
    ASSERT_EQ(ids.size(), 4u) << joined;
    for (const auto& id : ids) EXPECT_TRUE(isStoreIdentifier(id)) << "'" << id << "' in " << joined;
  }

  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(SampleServer, StartLineHasNineFieldsInTheirPlaces) {
  const std::string line = fetchText("/config/start.txt");
  ASSERT_FALSE(line.empty());
  // A line end would become part of the last field's value when the line is split at '|', and so
  // part of a picture address.
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "the start line is one line without a line end";

  const auto fields = split(line, '|');
  // This has to be fatal, since the checks below index the fields up to 8.
  ASSERT_EQ(fields.size(), 9u) << line;
  for (const auto& field : fields) EXPECT_FALSE(valueOf(field).empty()) << "field '" << field << "'";

  EXPECT_EQ(valueOf(fields[0]), "on");
  EXPECT_EQ(valueOf(fields[1]), "on");
  EXPECT_TRUE(std::regex_match(valueOf(fields[2]), std::regex("[123]"))) << fields[2];
  EXPECT_TRUE(std::regex_match(valueOf(fields[3]), std::regex("[0-9]+"))) << fields[3];
  EXPECT_TRUE(std::regex_match(valueOf(fields[4]), std::regex("[0-9]+"))) << fields[4];
  expectFourIdentifiers(valueOf(fields[5]));
  expectPictureAt(valueOf(fields[6]), 512, 512);
  EXPECT_TRUE(isStoreIdentifier(valueOf(fields[7]))) << fields[7];
  expectPictureAt(valueOf(fields[8]), 1000, 600);
}

// The four fields are of the same kinds, in the same order, as fields 5 to 8 of the start line:
// identifiers, a 512 x 512 picture, one identifier and a 1000 x 600 picture.
TEST_F(SampleServer, EndLineHasFourFieldsInTheirPlaces) {
  const std::string line = fetchText("/config/end.txt");
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  const auto fields = split(line, '|');
  ASSERT_EQ(fields.size(), 4u) << line;
  expectFourIdentifiers(valueOf(fields[0]));
  expectPictureAt(valueOf(fields[1]), 512, 512);
  EXPECT_TRUE(isStoreIdentifier(valueOf(fields[2]))) << fields[2];
  expectPictureAt(valueOf(fields[3]), 1000, 600);
}

TEST_F(SampleServer, ZoneBDocumentIsSmallXmlWithGamesThenPicture) {
  const std::string xml = fetchText("/config/zone-b.xml");
  // The size is taken after the placeholders are filled, so the length of the server's address
  // counts towards the limit.
  EXPECT_LT(xml.size(), 1000u);
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << "starts with the XML declaration";

  // Read as the game reads it: by node, comments and instructions included, so a note in the
  // wrong place would shift the nodes here too.
  pugi::xml_document doc;
  // By default pugixml drops declarations, doctypes, comments and processing instructions; these
  // flags keep them as nodes. White space between elements still makes no node, so the document
  // may be indented.
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                                               pugi::parse_comments | pugi::parse_pi))
      << xml;
  // The first node is the XML declaration, so the root element must come straight after it. A
  // comment between the two would be taken here and fail the type check.
  pugi::xml_node root = doc.first_child().next_sibling();
  ASSERT_EQ(root.type(), pugi::node_element) << xml;
  pugi::xml_node first = root.first_child();
  pugi::xml_node second = first.next_sibling();
  ASSERT_EQ(first.type(), pugi::node_element) << xml;
  ASSERT_EQ(second.type(), pugi::node_element) << xml;

  expectFourIdentifiers(first.text().get());
  expectPictureAt(second.text().get(), 512, 512);
}

TEST_F(SampleServer, ProbeAnswersNoContent) {
  auto res = client_->Get("/probe");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  EXPECT_TRUE(res->body.empty());
}

TEST_F(SampleServer, TestAdCreativesArePngsOfTheirSlotSizes) {
  struct Case {
    const char* path;
    std::uint32_t width, height;
  };
  for (const Case& c : {Case{"/ads/banner.png", 728, 90}, Case{"/ads/interstitial.png", 1000, 600}}) {
    SCOPED_TRACE(c.path);
    // Going through the full address gives the creatives the same checks as the promoted pictures:
    // type, completeness, exact size and weight.
    expectPictureAt(server_->base() + c.path, c.width, c.height);
  }
}

TEST_F(SampleServer, ClimbingOutOfTheRootIsRefused) {
  // The repository's CMakeLists.txt sits two folders above the sample root.
  for (const char* target : {"/../CMakeLists.txt", "/../../CMakeLists.txt", "/%2e%2e/%2e%2e/CMakeLists.txt",
                             "/promo/%2E%2E/%2E%2E/%2E%2E/CMakeLists.txt", "/config/..%2f..%2f..%2fCMakeLists.txt"}) {
    SCOPED_TRACE(target);
    // The target is sent raw so that its dots and escapes arrive unchanged.
    // "/promo/%2E%2E/%2E%2E/%2E%2E/CMakeLists.txt" steps from promo to public, to promo-server and
    // to the repository, where the file really exists.
    const RawAnswer answer = rawRequest(server_->port(), "GET", target);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.body.find("cmake_minimum_required"), std::string::npos);
  }
}

TEST_F(SampleServer, OnlyGetAndHeadAreServed) {
  auto get = client_->Get("/config/end.txt");
  ASSERT_TRUE(get);
  auto head = client_->Head("/config/end.txt");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
  // HEAD must announce the length of the text with its placeholders filled, as GET sends it, not
  // the size of the file on disk.
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(get->body.size()));

  auto post = client_->Post("/config/end.txt", "x=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
  auto del = client_->Delete("/config/end.txt");
  ASSERT_TRUE(del);
  EXPECT_EQ(del->status, 405);
}

TEST_F(SampleServer, MissingFilesAndFoldersAreNotFound) {
  // Folders get the same answer as missing files, with or without the final slash: no listing and
  // no redirect.
  for (const char* path : {"/config/nothing.txt", "/config", "/config/", "/"}) {
    SCOPED_TRACE(path);
    auto res = client_->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
  }
}

/// Every store identifier the game can open a page for: the promoted games of the sample
/// documents, the house ad's offers and the game's own (the rate button).
std::vector<std::string> gamesTheGameLinksTo(const std::string& start, const std::string& end, const std::string& zoneB) {
  // Identifiers are kept once each, in the order they are first seen, since the same game may
  // stand in several of the texts.
  std::vector<std::string> ids;
  static const std::regex id(R"(com\.kitestudio\.[a-z]+)");
  const fs::path source(LD_SOURCE_DIR);
  // The list holds its own copies of the texts, so the iterators below stay valid through each
  // round. A file that cannot be read gives an empty text and adds nothing, which shows up as too
  // few identifiers in the caller.
  for (const std::string& text : {start, end, zoneB, readFile(source / "content/prefabs/house-ad.json"),
                                  readFile(source / "content/settings.json")})
    for (std::sregex_iterator m(text.begin(), text.end(), id), stop; m != stop; ++m)
      if (std::find(ids.begin(), ids.end(), m->str()) == ids.end()) ids.push_back(m->str());
  return ids;
}

// The pattern must have a capture group, as the text of the first group is what comes back. No
// match gives an empty text.
std::string firstMatch(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

TEST_F(SampleServer, EveryGameTheGameLinksToHasAStorePageWithItsPictureNameAndLine) {
  const auto ids = gamesTheGameLinksTo(fetchText("/config/start.txt"), fetchText("/config/end.txt"),
                                       fetchText("/config/zone-b.xml"));
  ASSERT_GE(ids.size(), 19u);  // 12 promoted, 6 house-ad offers, the game itself
  // The '+' stands for a space in the query. The page is fetched once and searched for each
  // identifier together with its closing quote, so an identifier that merely begins a longer one
  // does not count.
  auto maker = client_->Get("/store/developer?id=Kite+Studio");
  ASSERT_TRUE(maker);
  EXPECT_EQ(maker->status, 200);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    auto page = client_->Get(("/store/details?id=" + id).c_str());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string name = firstMatch(page->body, "<h1>([^<]+)</h1>");
    EXPECT_FALSE(name.empty());
    EXPECT_NE(page->body.find("<title>" + name), std::string::npos);
    // The pattern wants a paragraph that directly follows another, with one line feed between them
    // and no markup inside, so it depends on the layout of the page's source.
    EXPECT_FALSE(firstMatch(page->body, "</p>\n<p>([^<]+)</p>").empty()) << "a line about the game";
    const std::string picture = firstMatch(page->body, "<img src=\"([^\"]+)\"");
    auto image = client_->Get(picture.c_str());
    ASSERT_TRUE(image) << picture;
    EXPECT_EQ(image->status, 200) << picture;
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/svg+xml") << picture;
    // The maker's page leads to every one of them.
    EXPECT_NE(maker->body.find("/store/details?id=" + id + "\""), std::string::npos);
  }
  auto own = client_->Get("/store/details?id=com.kitestudio.laundryday");
  ASSERT_TRUE(own);
  EXPECT_NE(own->body.find("<h1>Laundry Day</h1>"), std::string::npos);
}

TEST_F(SampleServer, StorePagesRefuseWhatTheyDoNotKnowAndEscapeWhatTheyEcho) {
  // %3Cb%3E decodes to <b>, so the page would contain a real tag if the identifier were echoed as
  // it came.
  for (const char* path : {"/store/details?id=%3Cb%3Enope", "/store/details", "/store/developer?id=%3Cb%3Enope"}) {
    SCOPED_TRACE(path);
    auto res = client_->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body.find("<b>"), std::string::npos);
  }
  auto res = client_->Get("/store/details?id=%3Cb%3Enope");
  ASSERT_TRUE(res);
  // The absence of <b> alone would also hold for a page that echoes nothing; this shows that the
  // name is echoed, in escaped form.
  EXPECT_NE(res->body.find("&lt;b&gt;nope"), std::string::npos);
}

TEST_F(SampleServer, PrivacyPolicyIsWrittenForTheGame) {
  auto res = client_->Get("/privacy.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  for (const char* part : {"<title>Laundry Day", "settings.json", "test advert", "What the game fetches"})
    EXPECT_NE(res->body.find(part), std::string::npos) << part;
}

/// A root made for the test: a secret file beside it, symlinks pointing in and out.
class CraftedRoot : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path top = scratch_.path();
    // ScratchDir leaves its path empty when the folder cannot be made. Going on would create the
    // files below relative to the current folder.
    ASSERT_FALSE(top.empty());
    root_ = top / "root";
    fs::create_directories(root_ / "config");
    writeFile(top / "secret.txt", "top secret");
    // Two placeholders are complete and the last lacks its closing braces, so it must come through
    // untouched.
    writeFile(root_ / "config" / "doc.txt", "a={{BASE}}/x.png|b={{BASE}}|c={{BASE");
    writeFile(root_ / "config" / "doc.xml", "<r><p>{{BASE}}/p.png</p></r>");
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length; as a plain C string it would end at the zero
    // byte and lose "tail". The placeholder inside has to survive, because pictures are sent
    // unchanged.
    pngBytes_ = "\x89PNG\r\n\x1a\n{{BASE}}\0tail"s;
    writeFile(root_ / "pic.png", pngBytes_);
    writeFile(root_ / "app.js", "var u = '{{BASE}}';");
    writeFile(root_ / "app.wasm", "\0asm{{BASE}}"s);
    fs::create_symlink(root_ / "config" / "doc.txt", root_ / "inside-link.txt");
    fs::create_symlink(top / "secret.txt", root_ / "outside-link.txt");
    // This link leads to the root's parent, so "/up/secret.txt" ends outside, while
    // "/up/root/config/doc.txt" goes out and comes back in.
    fs::create_directory_symlink(top, root_ / "up");
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. A
    // server that opened it like a plain file would hang instead of answering 404.
    ASSERT_EQ(::mkfifo((root_ / "pipe.txt").c_str(), 0644), 0);

    server_ = ServerProcess::start({"--root", root_.string()});
    ASSERT_NE(server_, nullptr);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(10, 0);
  }

  // Members are destroyed in reverse order, so with scratch_ first the server is killed before its
  // folder is removed.
  ScratchDir scratch_;
  fs::path root_;
  std::string pngBytes_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(CraftedRoot, TextDocumentsGetEveryPlaceholderFilledAndOtherFilesStayByteForByte) {
  using namespace std::string_literals;
  const std::string base = server_->base();
  struct Case {
    const char* path;
    std::string body;
    const char* type;
  };
  for (const Case& c : {Case{"/config/doc.txt", "a=" + base + "/x.png|b=" + base + "|c={{BASE", "text/plain; charset=utf-8"},
                        Case{"/config/doc.xml", "<r><p>" + base + "/p.png</p></r>", "application/xml; charset=utf-8"},
                        Case{"/pic.png", pngBytes_, "image/png"},
                        Case{"/app.js", "var u = '{{BASE}}';", "text/javascript; charset=utf-8"},
                        Case{"/app.wasm", "\0asm{{BASE}}"s, "application/wasm"}}) {
    SCOPED_TRACE(c.path);
    auto res = client_->Get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, c.body);
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
  }
}

TEST_F(CraftedRoot, PathsThatLeaveTheRootAreRefused) {
  struct Case {
    std::string target;
    int status;
  };
  // An absolute file-system path as the request path is still taken inside the root.
  const std::string absoluteSecret = (scratch_.path() / "secret.txt").string();
  // 403 is for climbing and for links that end outside, 400 for a zero byte, a backslash or a
  // target that is no path, 404 for odd names that lead nowhere. "%252e" is decoded once, to the
  // plain name "%2e". "/config/doc.txt/../../secret.txt" would fold by name to a path inside the
  // root, but must still get 403.
  for (const Case& c : {Case{"/../secret.txt", 403}, Case{"/%2e%2e/secret.txt", 403}, Case{"/%2E%2e/secret.txt", 403},
                        Case{"/config/..%2f..%2fsecret.txt", 403}, Case{"/config/%2e%2e/%2e%2e/secret.txt", 403},
                        Case{"/config/../../secret.txt", 403}, Case{"/outside-link.txt", 403},
                        Case{"/up/secret.txt", 403}, Case{"/up/root/config/doc.txt", 200},
                        Case{"/config/doc.txt%00.png", 400}, Case{"/config%5c..%5c..%5csecret.txt", 400},
                        Case{absoluteSecret, 404},
                        Case{"/%2f/secret.txt", 404}, Case{"/%252e%252e/secret.txt", 404},
                        Case{"/%c0%ae%c0%ae/secret.txt", 404}, Case{"/%e0%80%ae%e0%80%ae/secret.txt", 404},
                        Case{"/%u002e%u002e/secret.txt", 404}, Case{"/.%2e/secret.txt", 403},
                        Case{"/%2e./secret.txt", 403}, Case{"/up/root/../secret.txt", 403},
                        Case{"/config/doc.txt/../../secret.txt", 403}, Case{"/..%5csecret.txt", 400},
                        Case{"/config/doc.txt%00", 400}, Case{"http://x/../secret.txt", 400}, Case{"*", 400},
                        Case{"/....//secret.txt", 404}, Case{"/pipe.txt", 404}}) {
    SCOPED_TRACE(c.target);
    const RawAnswer answer = rawRequest(server_->port(), "GET", c.target);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body.find("top secret"), std::string::npos);
  }
}

TEST_F(CraftedRoot, AStoreWithoutACatalogueAnswersAnErrorPageAndSaysWhy) {
  auto res = client_->Get("/store/details?id=com.kitestudio.laundryday");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  fs::create_directories(root_ / "store");
  writeFile(root_ / "store" / "catalogue.txt", "maker|Kite Studio\ncom.kitestudio.x|only a name\n");
  res = client_->Get("/store/details?id=com.kitestudio.x");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_NE(server_->stderrText().find("catalogue.txt:2: expected"), std::string::npos) << server_->stderrText();
}

TEST_F(CraftedRoot, SymlinkInsideTheRootIsServed) {
  auto res = client_->Get("/inside-link.txt");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.rfind("a=" + server_->base() + "/x.png", 0), 0u);
}

// The browser build's page is mounted beside the documents, on the same origin, under the
// same rules: placeholders filled in text documents, nothing reached by climbing or links.
TEST_F(CraftedRoot, AMountedFolderIsServedUnderItsPrefixByTheRootsRules) {
  const fs::path site = scratch_.path() / "site";
  fs::create_directories(site / "inner");
  writeFile(site / "index.html", "<p>page</p>");
  writeFile(site / "deployment.json", "{\"probeUrl\": \"{{BASE}}/probe\"}");
  writeFile(site / "inner" / "index.html", "inner");
  fs::create_symlink(scratch_.path() / "secret.txt", site / "outside-link.txt");
  // This is a second server beside the one from SetUp, which has no mount and keeps running on its
  // own port.
  auto mounted = ServerProcess::start({"--root", root_.string(), "--mount", "/game=" + site.string()});
  ASSERT_NE(mounted, nullptr);
  httplib::Client client("127.0.0.1", mounted->port());
  struct Case {
    std::string target;
    int status;
    std::string body;  ///< checked when not empty
  };
  // "/gamey" shows that the prefix matches whole path parts only, and "/game/config/doc.xml" that
  // a miss in the mounted folder does not fall back to the root. "/game/%2e%2e/root/pic.png" names
  // a file the root does serve, but climbing there is refused.
  for (const Case& c : {Case{"/game/", 200, "<p>page</p>"}, Case{"/game/index.html", 200, "<p>page</p>"},
                        Case{"/game/inner/", 200, "inner"},
                        Case{"/game/deployment.json", 200, "{\"probeUrl\": \"" + mounted->base() + "/probe\"}"},
                        Case{"/game/config/doc.xml", 404, ""}, Case{"/config/doc.xml", 200, ""},
                        Case{"/gamey/index.html", 404, ""}, Case{"/game/../secret.txt", 403, ""},
                        Case{"/game/%2e%2e/root/pic.png", 403, ""}, Case{"/game/outside-link.txt", 403, ""}}) {
    SCOPED_TRACE(c.target);
    const RawAnswer answer = rawRequest(mounted->port(), "GET", c.target);
    EXPECT_EQ(answer.status, c.status);
    if (!c.body.empty()) {
      EXPECT_EQ(answer.body, c.body);
    }
    EXPECT_EQ(answer.body.find("top secret"), std::string::npos);
  }
  // The bare prefix leads to the folder's address, so the page's own relative links work.
  auto bare = client.Get("/game");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), "/game/");
}

TEST(PromoServerProcess, StopsCleanlyOnInterruptAndTerminate) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    auto server = ServerProcess::start({"--root", kSampleRoot.string()});
    ASSERT_NE(server, nullptr);
    // start() returns once the port file exists and nothing waits here, so the line must have
    // reached the output file by then.
    EXPECT_NE(server->stdoutText().find("promo-server: listening on http://127.0.0.1:" +
                                        std::to_string(server->port()) + "\n"),
              std::string::npos)
        << server->stdoutText();
    httplib::Client client("127.0.0.1", server->port());
    auto res = client.Get("/probe");
    ASSERT_TRUE(res);
    // stop() gives 0 only when the process exits by itself with that code; a process ended by the
    // signal's default action gives -1.
    EXPECT_EQ(server->stop(signal), 0) << server->stderrText();
  }
}

TEST(PromoServerProcess, RefusesUnsafeOrBrokenOptionsWithoutListening) {
  const std::string missingRoot = (fs::path(testing::TempDir()) / "no-such-promo-root").string();
  // Each case breaks one rule: a host that is not loopback, a missing root, a certificate path
  // without HTTPS, a port above 65535, then mounts whose prefix lacks the leading slash, is the
  // root itself or holds "..", whose folder is missing, or which have no '='.
  const std::vector<std::vector<std::string>> cases = {
      {"--root", kSampleRoot.string(), "--host", "192.0.2.10"},
      {"--root", kSampleRoot.string(), "--host", "0.0.0.0"},
      {"--root", kSampleRoot.string(), "--host", "example.org"},
      {"--root", missingRoot},
      {"--root", kSampleRoot.string(), "--cert-out", "ca.pem"},
      {"--root", kSampleRoot.string(), "--port", "70000"},
      {"--root", kSampleRoot.string(), "--mount", "game=" + kSampleRoot.string()},
      {"--root", kSampleRoot.string(), "--mount", "/=" + kSampleRoot.string()},
      {"--root", kSampleRoot.string(), "--mount", "/a/../b=" + kSampleRoot.string()},
      {"--root", kSampleRoot.string(), "--mount", "/game=" + missingRoot},
      {"--root", kSampleRoot.string(), "--mount", "/game"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::string stderrText;
    // It starts as true because runToExit leaves it alone when the process cannot be started. The
    // -1 returned then would pass the exit code check, but this one fails.
    bool wrotePortFile = true;
    const int code = ServerProcess::runToExit(args, &stderrText, &wrotePortFile);
    EXPECT_NE(code, 0);
    EXPECT_FALSE(wrotePortFile);
    EXPECT_FALSE(stderrText.empty());
  }
}

TEST(PromoServerProcess, HttpsServesWithTheWrittenCertificateAndCleansUp) {
  ScratchDir scratch;
  const fs::path caFile = scratch.path() / "ca.pem";
  auto server = ServerProcess::start({"--root", kSampleRoot.string(), "--https", "--cert-out", caFile.string()});
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(fs::exists(caFile));
  EXPECT_NE(readFile(caFile).find("-----BEGIN CERTIFICATE-----"), std::string::npos);
  // The match results below point into this text, so it needs a name and must outlive them.
  const std::string out = server->stdoutText();
  EXPECT_NE(out.find("promo-server: listening on " + server->base("https") + "\n"), std::string::npos) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("promo-server: certificate ([^\n]+)\n"))) << out;
  const fs::path printedCert = m[1].str();
  EXPECT_EQ(readFile(printedCert), readFile(caFile));

  // The certificate has to be valid for the address and for the name, since the client checks it
  // against the host it was given.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    httplib::SSLClient trusting(host, server->port());
    trusting.set_ca_cert_path(caFile.c_str());
    trusting.enable_server_certificate_verification(true);
    trusting.set_read_timeout(10, 0);
    auto res = trusting.Get("/config/start.txt");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    // The placeholder must be filled with the https scheme, and the closing '|' pins the whole
    // address.
    EXPECT_NE(res->body.find("acimg=" + server->base("https") + "/promo/zone-ac.png|"), std::string::npos)
        << res->body;
  }

  // A client that does not trust the throwaway certificate must not get through.
  const fs::path otherCa = scratch.path() / "other.pem";
  // An empty file names no authority to trust, so the handshake must fail and Get gives a result
  // without an answer, which counts as false.
  writeFile(otherCa, "");
  httplib::SSLClient untrusting("127.0.0.1", server->port());
  untrusting.set_ca_cert_path(otherCa.c_str());
  untrusting.enable_server_certificate_verification(true);
  EXPECT_FALSE(untrusting.Get("/probe"));

  // The folder check must follow an orderly stop: the server clears its key folder on the way out,
  // and the kill in the destructor would give it no chance to.
  EXPECT_EQ(server->stop(), 0) << server->stderrText();
  EXPECT_FALSE(fs::exists(printedCert.parent_path())) << "the throwaway key folder is left behind";
}

}  // namespace
