// Whatever bytes a server answers with, the texts kept from them reach the dump and the log as
// valid UTF-8: a zone B document of one 0xFF byte used to end `--dump` with an exception.
#include <gtest/gtest.h>

#include "engine/dump.h"
#include "engine/utf8.h"
#include "promo/load_ads_in_app_zone_b.h"
#include "promo_fixture.h"

namespace {

using promotest::PromoServer;
using testsupport::NetWorld;

// Widens ASCII to little-endian UTF-16 by putting a zero byte after each character: "ab" becomes
// FF FE 61 00 62 00. Characters beyond ASCII would come out wrong.
std::string utf16le(const std::string& ascii) {
  std::string out("\xFF\xFE", 2);  // byte order mark
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// A text as a server that compresses whatever it sends would send it.
std::string gzipped() {
  // The length is passed because the data contains zero bytes; without it the string would end
  // after three bytes. It must change along with the data.
  return std::string(
                     "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\x28\xca\x2c\x4b\x4c\xae\xb4\xcd\xcf\xab\x29"
                     "\xc8\xcf\xc9\x84\xb0\x92\x13\x8b\x53\x6d\x8d\x6a\x72\xf2\x13\x53\x6c\x4d\x6b\x8a\x33\xf2"
                     "\xcb\x81\xbc\xc4\x64\xdb\x44\xbd\x24\x9d\x64\xbd\x14\x9d\x54\xbd\x34\x9d\x74\xbd\x0c\xa0"
                     "\x50\x66\x6e\xba\xad\x9f\xbf\x9f\x6b\x4d\x5a\x69\x4e\x0e\x48\x1e\xcc\x80\x89\x02\x00\x4c"
                     "\x67\x8c\xeb\x5d\x00\x00\x00",
                     95);
}

// Each row spoils one answer and leaves the others empty. The end line combines bytes that UTF-8
// never uses, a lone continuation byte, a lead byte without its continuation, and an encoded
// surrogate.
TEST(HostileText, AnyAnswerKeepsTheDumpAndTheLogValid) {
  struct Case {
    const char* name;
    std::string start, end, zoneB;
  } cases[] = {
      {"zone B of one 0xFF byte", "", "", "\xFF"},
      {"binary end line", "", "a=\xFF\xFE|b=\x80|c=\xC3(|d=\xED\xA0\x80", ""},
      {"UTF-16 zone B", "", "",
       utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><promo><games>a.b</games><picture>NONE</picture></promo>")},
      {"gzip zone B", "", "", gzipped()},
      {"start line with a number cut inside a character", "a=on|b=on|c=2|d=5\xC3|e=2", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromoServer server;
    server.route("/start", c.start);
    server.route("/end", c.end);
    server.route("/zoneb", c.zoneB, "application/xml");
    server.route("/probe", "", "text/plain", 204);
    server.start();
    NetWorld w;
    promotest::pointAt(w, server);
    w.loadText(promotest::serviceScene());
    // Nothing in flight is not enough by itself, since that is also true before the first download
    // and between downloads. The 200 frames give the services time to work through their answers.
    ASSERT_TRUE(w.stepUntil([&] { return w->frameCount() > 200 && w.downloads->inFlight() == 0; }, 900));

    std::string text;
    EXPECT_NO_THROW(text = engine::dumpWorld(w.world()).dump());
    EXPECT_TRUE(engine::validUtf8(text));
    for (const std::string& line : w.log()) EXPECT_TRUE(engine::validUtf8(line)) << line;
  }
}

TEST(HostileText, TheDumpShowsTheBytesItCouldNotKeep) {
  PromoServer server;
  server.route("/zoneb", "<a>\xFF</a>", "application/xml");
  server.route("/probe", "", "text/plain", 204);
  server.start();
  NetWorld w;
  promotest::pointAt(w, server);
  w.loadText(promotest::serviceScene());
  auto& zoneB = w.get<game::LoadAdsInApp_ZoneB>("LoadAdsApp");
  // JsonData stays empty until the answer has been stored, so this waits for the text itself and
  // not for a number of frames.
  ASSERT_TRUE(w.stepUntil([&] { return promotest::stateOf(zoneB, "JsonData") != ""; }));
  const engine::json dump = engine::dumpWorld(w.world());
  bool found = false;
  for (const auto& o : dump["objects"])
    for (const auto& c : o["components"])
      if (c["type"] == "LoadAdsInApp_ZoneB") {
        // The expected text holds a backslash, an x and two F characters in place of the single
        // byte 0xFF; the readable characters around it are unchanged.
        EXPECT_EQ(c["JsonData"], "<a>\\xFF</a>");
        found = true;
      }
  // Without this check the test would pass if the dump listed no such component, because the
  // comparison in the loop would never run.
  EXPECT_TRUE(found);
}

}  // namespace
