// Zone B from its XML document: identifiers paired with the quarters of one picture, the
// size bound, the node rules of the document, "NONE", and pictures that fail.
#include <gtest/gtest.h>

#include "promo_fixture.h"

namespace {

using game::AppInAppGetter;
using promotest::PromoServer;
using testsupport::NetWorld;

// Pastes ids and picture into the XML unescaped, so a case can put markup or a CDATA section
// inside the games element. The layout matters: declaration first, then the root, with the
// identifiers as its first child and the picture as its second.
std::string doc(const std::string& ids, const std::string& picture = "{{BASE}}/zb.png") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<promo>\n  <games>" + ids + "</games>\n  <picture>" + picture +
         "</picture>\n</promo>\n";
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

/// `text` padded with spaces after the root to exactly `length` characters.
std::string padded(std::string text, std::size_t length) {
  // length - text.size() is unsigned, so the text must not be longer than length. Spaces after the
  // root are legal XML, which lets a case change the document's length and nothing else about it.
  EXPECT_LE(text.size(), length);
  text.append(length - text.size(), ' ');
  return text;
}

// Routes shared by the tests, added before start(). The start and end lines answer 404, so the
// zone B document is the only one of the three that a world can load.
void serveBasics(PromoServer& s) {
  s.route("/start", "", "text/plain", 404);
  s.route("/end", "", "text/plain", 404);
  s.route("/probe", "", "text/plain", 204);
  s.picture("/zb.png", promotest::quarterPng(64, 32));
  // A header announcing 20000 x 20000 pixels followed by 64 zero bytes: at four bytes a pixel it
  // would decode to 1.6 billion bytes, though the download itself is tiny.
  s.picture("/huge.png", netfixture::pngSignatureAndHeader(20000, 20000) + std::string(64, '\0'));
  // The content type claims a PNG while the body is HTML, so the failure has to come from the body
  // and not from the type.
  s.route("/notapicture.png", "<html>not a picture</html>", "image/png");
}

// The addresses must be in the deployment before the scene is loaded. Results are read from the
// static members of AppInAppGetter afterwards, while the caller still holds the returned world.
std::unique_ptr<NetWorld> runZoneB(PromoServer& server, const std::string& path) {
  auto w = std::make_unique<NetWorld>();
  promotest::pointAt(*w, server);
  w->deployment.set("zoneBUrl", server.url(path));
  w->loadText(promotest::serviceScene());
  w->step(60);
  return w;
}

const game::PromotionZone& zoneB(NetWorld& w) { return AppInAppGetter::of(w.world()).zoneB; }

std::vector<std::string> links(NetWorld& w) {
  std::vector<std::string> out;
  for (const auto& g : zoneB(w).games) out.push_back(g ? g->link : "<empty>");
  return out;
}

TEST(ZoneB, FourIdentifiersTakeTheQuartersInReadingOrder) {
  // Regions in reading order (upper left, upper right, lower left, lower right); with odd
  // sides the quarters are the integer halves: 257 x 255 leaves its last column and top row out.
  struct Size {
    int w, h;
    engine::PixelRect regions[4];
  } sizes[] = {{64, 32, {{0, 16, 32, 16}, {32, 16, 32, 16}, {0, 0, 32, 16}, {32, 0, 32, 16}}},
               {257, 255, {{0, 127, 128, 127}, {128, 127, 128, 127}, {0, 0, 128, 127}, {128, 0, 128, 127}}}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    PromoServer server;
    serveBasics(server);
    server.picture("/sized.png", promotest::quarterPng(size.w, size.h));
    server.route("/zb", doc("b.zero,b.one,b.two,b.three", "{{BASE}}/sized.png"));
    server.start();
    auto w = runZoneB(server, "/zb");
    ASSERT_EQ(links(*w), (std::vector<std::string>{"b.zero", "b.one", "b.two", "b.three"}));
    const promotest::Rgba want[] = {promotest::kUpperLeft, promotest::kUpperRight, promotest::kLowerLeft,
                                    promotest::kLowerRight};
    for (int i = 0; i < 4; ++i) {
      const engine::Sprite& s = zoneB(*w).games[i]->imgShow;
      EXPECT_EQ(promotest::centreColour(s), want[i]) << i;
      EXPECT_EQ(s.region.x, size.regions[i].x) << i;
      EXPECT_EQ(s.region.y, size.regions[i].y) << i;
      EXPECT_EQ(s.region.w, size.regions[i].w) << i;
      EXPECT_EQ(s.region.h, size.regions[i].h) << i;
      EXPECT_EQ(s.pixelsPerUnit, 100);
      EXPECT_EQ(s.pivot.x, 0.5f);
    }
    // One picture serves all four.
    EXPECT_EQ(zoneB(*w).games[0]->imgShow.runtime, zoneB(*w).games[3]->imgShow.runtime);
    EXPECT_EQ(server.hits("/sized.png"), 1);
    w->step(300);
    EXPECT_EQ(server.hits("/zb"), 1);
  }
}

TEST(ZoneB, DocumentTable) {
  const std::string four = "b.zero,b.one,b.two,b.three";
  const std::string comment = "<?xml version=\"1.0\"?>\n<!-- promo -->\n<promo><games>" + four +
                              "</games><picture>{{BASE}}/zb.png</picture></promo>";
  const std::string noDeclaration = "<promo><games>" + four + "</games><picture>{{BASE}}/zb.png</picture></promo>";
  struct Case {
    const char* name;
    std::string body;
    int status;
    int length;  // LengthZoneB
    std::vector<std::string> links;
  } cases[] = {
      {"three identifiers", doc("b.zero,b.one,b.two"), 200, 3, {"b.zero", "b.one", "b.two"}},
      {"five identifiers", doc(four + ",b.four"), 200, 5, {"b.zero", "b.one", "b.two", "b.three", "<empty>"}},
      {"space after a comma", doc("b.zero, b.one,b.two,b.three"), 200, 4, {"b.zero", " b.one", "b.two", "b.three"}},
      {"empty parts count", doc("b.zero,,b.two"), 200, 3, {"b.zero", "", "b.two"}},
      // "NONE" keeps the served text exactly as written (addresses change its length).
      {"999 characters", padded(doc(four, "NONE"), 999), 200, 4, {"<empty>", "<empty>", "<empty>", "<empty>"}},
      {"1000 characters", padded(doc(four, "NONE"), 1000), 200, 0, {}},
      {"over 1000 bytes in fewer characters", doc(repeat("\xc3\xa9", 500), "NONE"), 200, 1, {"<empty>"}},
      {"comment before the root", comment, 200, 0, {}},
      {"no declaration", noDeclaration, 200, 0, {}},
      {"NONE", doc(four, "NONE"), 200, 4, {"<empty>", "<empty>", "<empty>", "<empty>"}},
      {"root with one child", "<?xml version=\"1.0\"?><promo><games>" + four + "</games></promo>", 200, 4,
       {"<empty>", "<empty>", "<empty>", "<empty>"}},
      {"root without children", "<?xml version=\"1.0\"?><promo/>", 200, 0, {}},
      {"not well-formed", "<?xml version=\"1.0\"?><promo><games>" + four + "</promo>", 200, 0, {}},
      {"two roots", doc(four) + "<more/>", 200, 0, {}},
      {"text beside the root", doc(four) + "trailing", 200, 0, {}},
      {"empty document", "", 200, 0, {}},
      {"server error", doc(four), 500, 0, {}},
      {"picture not found", doc(four, "{{BASE}}/missing.png"), 200, 4, {"<empty>", "<empty>", "<empty>", "<empty>"}},
      {"20000x20000 picture header", doc(four, "{{BASE}}/huge.png"), 200, 4, {"<empty>", "<empty>", "<empty>", "<empty>"}},
      {"body that is not a picture", doc(four, "{{BASE}}/notapicture.png"), 200, 4,
       {"<empty>", "<empty>", "<empty>", "<empty>"}},
      {"element text with markup", doc("b.<i>zero</i>,b.one<![CDATA[,b.two]]>"), 200, 3, {"b.zero", "b.one", "b.two"}},
  };
  PromoServer server;
  serveBasics(server);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    server.route("/zb" + std::to_string(i), cases[i].body, "application/xml", cases[i].status);
  server.start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto w = runZoneB(server, "/zb" + std::to_string(i));
    EXPECT_EQ(zoneB(*w).length, c.length) << c.name;
    EXPECT_EQ(links(*w), c.links) << c.name;
    // Every identifier stored has its own quarter.
    for (const auto& g : zoneB(*w).games) {
      if (g) {
        EXPECT_FALSE(g->imgShow.empty()) << c.name;
      }
    }
  }
}

TEST(ZoneB, FailuresLeaveOneDiagnosticLineEach) {
  PromoServer server;
  serveBasics(server);
  server.route("/long", padded(doc("a,b,c,d", "NONE"), 1000));
  server.route("/comment", "<?xml version=\"1.0\"?><!-- c --><promo><g>a</g><p>NONE</p></promo>");
  server.route("/broken", "<?xml version=\"1.0\"?><promo><g>a</promo>");
  server.route("/huge", doc("a,b,c,d", "{{BASE}}/huge.png"));
  server.start();
  struct Case {
    const char* path;
    const char* line;
  } cases[] = {
      {"/long", "engine: LoadAdsInApp_ZoneB: document of 1000 characters (at most 999); zone B stays unsized"},
      {"/comment", "engine: LoadAdsInApp_ZoneB: the root has no child; zone B stays unsized"},
      {"/broken", "engine: LoadAdsInApp_ZoneB: not well-formed XML (Start-end tags mismatch); zone B stays unsized"},
  };
  for (const auto& c : cases) {
    auto w = runZoneB(server, c.path);
    EXPECT_EQ(w->countLogged(c.line), 1u) << c.path;
  }
  auto w = runZoneB(server, "/huge");
  EXPECT_TRUE(w->loggedPart("engine: download " + server.url("/huge.png") + " failed")) << "huge picture";
  EXPECT_EQ(zoneB(*w).length, 4);
}

}  // namespace
