// The remote configuration lines against a loopback server: what a good start and end line
// set and hand on, where short and malformed lines stop, the privacy switch rule, the end
// line at 3 s of game time, and servers that fail.
#include <gtest/gtest.h>

#include <condition_variable>

#include "promo/load_ads_in_app.h"
#include "promo/load_remote_policy.h"
#include "promo/load_xml_image.h"
#include "promo_fixture.h"

namespace {

using game::AppInAppGetter;
using game::LoadRemotePolicy;
using Parents = LoadRemotePolicy::ParentsControl;
using Policy = LoadRemotePolicy::PolicyControl;
using promotest::PromoServer;
using testsupport::NetWorld;

// Nine fields split by '|', counted 0 to 8 in the tests below, each a key and a value. Both
// switches and all three numbers differ from the defaults (off, on, 2, 5, 2), so a value that
// failed to land shows up. {{BASE}} is filled in when the line is served.
const std::string kGoodStart =
    "privacy=on|policy=off|case=3|load=7|show=4|ac=a.zero,a.one,a.two,a.three|acimg={{BASE}}/ac.png|full=f.one|"
    "fullimg={{BASE}}/full1.png";
// Four fields, 0 to 3: identifiers and picture for zone AC-end, then identifier and picture for
// the second full-screen promotion. The names differ from those in kGoodStart, so a mix-up between
// the two lines fails a comparison.
const std::string kGoodEnd = "acend=e.zero,e.one,e.two,e.three|acendimg={{BASE}}/acend.png|full=f.two|fullimg={{BASE}}/full2.png";

// Must run before server.start(), which turns the stored routes into handlers. The four paths
// serve the same 64 x 32 picture, so tests tell them apart by store identifier and by hits per
// path, not by content.
void servePictures(PromoServer& s) {
  for (const char* p : {"/ac.png", "/acend.png", "/full1.png", "/full2.png"}) s.picture(p, promotest::quarterPng());
  s.route("/probe", "", "text/plain", 204);
  s.route("/zoneb", "", "text/plain", 404);
}

/// A world with the service object, its addresses on `server`.
std::unique_ptr<NetWorld> runService(PromoServer& server, const std::string& startPath = "/start",
                                     const std::string& endPath = "/end") {
  auto w = std::make_unique<NetWorld>();
  promotest::pointAt(*w, server);
  // Has to follow pointAt(), which writes /start and /end into the same two settings and would
  // undo a path given by the caller. The settings are in place before loadText() brings in the
  // service object.
  w->deployment.set("startLineUrl", server.url(startPath));
  w->deployment.set("endLineUrl", server.url(endPath));
  w->loadText(promotest::serviceScene());
  return w;
}

// Gives the live component, not a snapshot: a test may take the reference once and read changed
// values after each step, as long as the world exists.
LoadRemotePolicy& policyOf(NetWorld& w) { return w.get<LoadRemotePolicy>("LoadAdsApp"); }
game::LoadXmlImage& xmlOf(NetWorld& w) { return w.get<game::LoadXmlImage>("LoadAdsApp"); }

/// What a start line left behind, 1 s after the first frame (before the end line).
struct StartOutcome {
  int caseToUse, loadTime, showTime;
  Parents privacy;
  Policy policy;
  // Judged by the stored identifier, not the picture, so a last field of `=y` still counts as
  // handed on.
  bool fullScreenHanded;  // LoadXmlImage got the first promotion
  // Judged by the slot count of 2 alone, so a picture address that leads nowhere does not make it
  // false.
  bool zoneACHanded;      // LoadAdsInApp sized zone AC
};

const AppInAppGetter& catalogueOf(NetWorld& w) { return AppInAppGetter::of(w.world()); }

StartOutcome outcome(NetWorld& w) {
  auto& p = policyOf(w);
  // The values follow the member order of StartOutcome. The first three are all ints, so swapping
  // two of them would still compile.
  return {p.caseToUse,           p.loadTime, p.showTime, p.BtPrivacyShow, p.PolicyShow, !xmlOf(w).firstStoreId.empty(),
          catalogueOf(w).zoneAC.length == 2};
}

// Looks at one run at several moments: before any frame, at 60 frames (1 s), at 260 frames (about
// 4.3 s), when the end line due at 3 s has been applied, and ten seconds later for repeats.
TEST(RemotePolicy, GoodLinesLandWhereTheyBelong) {
  PromoServer server;
  servePictures(server);
  server.route("/start", kGoodStart);
  server.route("/end", kGoodEnd);
  server.start();
  auto w = runService(server);
  auto& p = policyOf(*w);
  EXPECT_EQ(p.caseToUse, 2);  // defaults until the line arrives
  EXPECT_EQ(p.loadTime, 5);
  EXPECT_EQ(p.showTime, 2);
  EXPECT_EQ(p.BtPrivacyShow, Parents::Off);
  EXPECT_EQ(p.PolicyShow, Policy::On);

  w->step(60);
  EXPECT_EQ(p.caseToUse, 3);
  EXPECT_EQ(p.loadTime, 7);
  EXPECT_EQ(p.showTime, 4);
  EXPECT_EQ(p.BtPrivacyShow, Parents::On);
  EXPECT_EQ(p.PolicyShow, Policy::Off);
  auto& xml = xmlOf(*w);
  EXPECT_EQ(xml.firstStoreId, "f.one");
  EXPECT_EQ(xml.firstPicture.imageWidth, 64);
  EXPECT_EQ(xml.firstPicture.region.w, 64);  // the whole picture
  EXPECT_TRUE(xml.secondPicture.empty());
  EXPECT_EQ(catalogueOf(*w).zoneAC.length, 2);
  ASSERT_NE(catalogueOf(*w).zoneAC.games[0], nullptr);
  // The identifiers are kept as one text with their commas. The line fills slot 0 only; slot 1
  // stays null although the zone has length 2.
  EXPECT_EQ(catalogueOf(*w).zoneAC.games[0]->link, "a.zero,a.one,a.two,a.three");
  EXPECT_EQ(catalogueOf(*w).zoneAC.games[0]->imgShow.region.h, 32);
  EXPECT_EQ(catalogueOf(*w).zoneAC.games[1], nullptr);
  // At 1 s the end line has not even been requested, so the empty zone AC-end is not a matter of a
  // slow answer.
  EXPECT_EQ(catalogueOf(*w).zoneACEnd.length, 0);
  EXPECT_EQ(server.hits("/end"), 0);

  w->step(200);  // past 3 s: the end line
  EXPECT_EQ(xml.secondStoreId, "f.two");
  EXPECT_FALSE(xml.secondPicture.empty());
  EXPECT_EQ(catalogueOf(*w).zoneACEnd.length, 2);
  ASSERT_NE(catalogueOf(*w).zoneACEnd.games[0], nullptr);
  EXPECT_EQ(catalogueOf(*w).zoneACEnd.games[0]->link, "e.zero,e.one,e.two,e.three");
  // The end line changes nothing of the policy.
  EXPECT_EQ(p.caseToUse, 3);
  EXPECT_EQ(p.BtPrivacyShow, Parents::On);

  w->step(600);  // each line and each picture once per run
  for (const char* path : {"/start", "/end", "/ac.png", "/acend.png", "/full1.png", "/full2.png"})
    EXPECT_EQ(server.hits(path), 1) << path;
  EXPECT_EQ(w->countLogged("DOWNLOAD END"), 1u);
}

// The rows pin down the order of reading. With at least five fields, numbers 2, 3 and 4 are stored
// one by one; with at least nine, the full-screen pair (7, 8) comes next, then zone AC (5, 6),
// then switch 0 and last switch 1. Whatever was stored before the stop stays, and everything after
// it keeps its default.
TEST(RemotePolicy, StartLineStopsWhereTheFaultIsMet) {
  // D and P are the defaults of the two switches, expected wherever reading stops before fields 0
  // and 1.
  const auto D = Parents::Off;
  const auto P = Policy::On;
  struct Case {
    const char* name;
    // Numbers must fit an int: 2147483648 is one above the 32-bit maximum and stops the line just
    // as "seven" does, leaving case at 3, load at 5 and show at 2. Signs and surrounding spaces
    // are accepted, so " +0 " gives 0 and "-1" gives -1. Keys are ignored; only the position
    // counts.
    std::string line;
    StartOutcome want;
  } cases[] = {
      {"good", kGoodStart, {3, 7, 4, Parents::On, Policy::Off, true, true}},
      {"4 fields", "privacy=on|policy=off|case=3|load=7", {2, 5, 2, D, P, false, false}},
      {"5 fields", "privacy=on|policy=off|case=3|load=7|show=4", {3, 7, 4, D, P, false, false}},
      {"8 fields", "privacy=on|policy=off|case=3|load=7|show=4|ac=a,b,c,d|acimg={{BASE}}/ac.png|full=f.one",
       {3, 7, 4, D, P, false, false}},
      {"field 3 malformed", "privacy=on|policy=off|case=3|load=seven|show=4|ac=a|acimg=x|full=f.one|fullimg=y",
       {3, 5, 2, D, P, false, false}},
      {"field 3 out of range", "privacy=on|policy=off|case=3|load=2147483648|show=4|ac=a|acimg=x|full=f.one|fullimg=y",
       {3, 5, 2, D, P, false, false}},
      {"field 4 empty", "privacy=on|policy=off|case=3|load=7|show=|ac=a|acimg=x|full=f.one|fullimg=y",
       {3, 7, 2, D, P, false, false}},
      {"field 2 without =", "privacy=on|policy=off|case3|load=7|show=4|ac=a|acimg=x|full=f.one|fullimg=y",
       {2, 5, 2, D, P, false, false}},
      {"field 8 without =", "privacy=on|policy=off|case=3|load=7|show=4|ac=a|acimg=x|full=f.one|fullimg",
       {3, 7, 4, D, P, false, false}},
      {"field 5 without =", "privacy=on|policy=off|case=3|load=7|show=4|ac|acimg=x|full=f.one|fullimg={{BASE}}/full1.png",
       {3, 7, 4, D, P, true, false}},
      {"field 0 without =", "privacy|policy=off|case=3|load=7|show=4|ac=a|acimg={{BASE}}/ac.png|full=f.one|fullimg={{BASE}}/full1.png",
       {3, 7, 4, D, P, true, true}},
      {"field 1 without =", "privacy=on|policy|case=3|load=7|show=4|ac=a|acimg={{BASE}}/ac.png|full=f.one|fullimg={{BASE}}/full1.png",
       {3, 7, 4, Parents::On, P, true, true}},
      {"free keys", "=on|x=off|=3|anything=7|show=4|=a|=x|=f.one|=y", {3, 7, 4, Parents::On, Policy::Off, true, true}},
      {"extra fields", kGoodStart + "|more=1|privacy=off", {3, 7, 4, Parents::On, Policy::Off, true, true}},
      {"zero and negative", "p=on|q=on|case=0|load=-1|show= +0 |a=b|c=d|e=f.one|g=h", {0, -1, 0, Parents::On, P, true, true}},
      {"empty text", "", {2, 5, 2, D, P, false, false}},
  };
  PromoServer server;
  servePictures(server);
  server.route("/end", "", "text/plain", 404);
  // Every row gets its own path, /start0, /start1 and so on, because routes are fixed once the
  // server starts. One server then serves the whole table, while a fresh world per row brings the
  // defaults back.
  for (std::size_t i = 0; i < std::size(cases); ++i) server.route("/start" + std::to_string(i), cases[i].line);
  server.start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto w = runService(server, "/start" + std::to_string(i));
    w->step(60);
    StartOutcome got = outcome(*w);
    EXPECT_EQ(got.caseToUse, c.want.caseToUse) << c.name;
    EXPECT_EQ(got.loadTime, c.want.loadTime) << c.name;
    EXPECT_EQ(got.showTime, c.want.showTime) << c.name;
    EXPECT_EQ(got.privacy, c.want.privacy) << c.name;
    EXPECT_EQ(got.policy, c.want.policy) << c.name;
    EXPECT_EQ(got.fullScreenHanded, c.want.fullScreenHanded) << c.name;
    EXPECT_EQ(got.zoneACHanded, c.want.zoneACHanded) << c.name;
    // A line that stops early says so in one diagnostic line.
    bool complete = std::string(c.name) == "good" || std::string(c.name) == "free keys" ||
                    std::string(c.name) == "extra fields" || std::string(c.name) == "zero and negative";
    // A new row whose line is read to its end must also be named in `complete`, otherwise this
    // expects a diagnostic that never comes.
    EXPECT_EQ(w->loggedPart("LoadRemotePolicy: start line stops"), !complete) << c.name;
  }
}

// The two switches have opposite defaults, so between them the rows show real writes: "on" moves
// privacy away from off, and the other values move policy away from on.
TEST(RemotePolicy, OnlyAnExactLowerCaseOnSwitchesOn) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"on", true}, {"On", false}, {"ON", false}, {" on", false}, {"on ", false},
               {"true", false}, {"1", false},  {"", false},   {"yes", false}};
  PromoServer server;
  servePictures(server);
  server.route("/end", "", "text/plain", 404);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    server.route("/start" + std::to_string(i), std::string("p=") + cases[i].value + "|q=" + cases[i].value +
                                                    "|c=2|l=5|s=2|a=x|b=y|f=z|g=w");
  server.start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto w = runService(server, "/start" + std::to_string(i));
    // The switches are read last, so the other seven fields are well formed to get that far. Their
    // addresses, y and w, need not lead to a picture.
    w->step(60);
    auto& p = policyOf(*w);
    // The quotes in the message make leading and trailing spaces visible when a row fails.
    EXPECT_EQ(p.BtPrivacyShow, cases[i].on ? Parents::On : Parents::Off) << '"' << cases[i].value << '"';
    EXPECT_EQ(p.PolicyShow, cases[i].on ? Policy::On : Policy::Off) << '"' << cases[i].value << '"';
  }
}

// A value is the text between the first and the second '='. From `acimg={{BASE}}/ac.png?size=2`
// that leaves `{{BASE}}/ac.png?size`, and `?v=1&w=2` shrinks to `?v`.
TEST(RemotePolicy, PictureAddressIsCutAtTheSecondEquals) {
  PromoServer server;
  servePictures(server);
  server.route("/start",
               "p=on|q=on|c=2|l=5|s=2|ac=a,b,c,d|acimg={{BASE}}/ac.png?size=2|full=f.one|fullimg={{BASE}}/full1.png?v=1&w=2");
  server.route("/end", "", "text/plain", 404);
  server.start();
  auto w = runService(server);
  w->step(60);
  // Routes match on the path alone, so the shortened addresses still get their pictures; the
  // recorded targets keep the query and show the cut.
  EXPECT_EQ(server.targets("/ac.png"), std::vector<std::string>{"/ac.png?size"});
  EXPECT_EQ(server.targets("/full1.png"), std::vector<std::string>{"/full1.png?v"});
  EXPECT_EQ(promotest::stateOf(w->get<game::LoadAdsInApp>("LoadAdsApp"), "linkImg"), server.url("/ac.png?size"));
  EXPECT_FALSE(xmlOf(*w).firstPicture.empty());
}

// At least four fields are needed, and the full-screen pair (2, 3) is read before the zone pair
// (0, 1). A fault in field 0 or 1 therefore still lets the full-screen promotion through, while
// one in field 3 blocks both.
TEST(RemotePolicy, EndLineFailuresTable) {
  struct Case {
    const char* name;
    const char* line;
    bool fullScreenHanded;
    bool zoneACEndHanded;
  } cases[] = {
      {"good", "a=e0,e1|b={{BASE}}/acend.png|c=f.two|d={{BASE}}/full2.png", true, true},
      {"3 fields", "a=e0,e1|b={{BASE}}/acend.png|c=f.two", false, false},
      {"field 0 without =", "a|b={{BASE}}/acend.png|c=f.two|d={{BASE}}/full2.png", true, false},
      {"field 1 without =", "a=e0|b|c=f.two|d={{BASE}}/full2.png", true, false},
      {"field 3 without =", "a=e0|b={{BASE}}/acend.png|c=f.two|d", false, false},
      {"extra fields", "a=e0,e1|b={{BASE}}/acend.png|c=f.two|d={{BASE}}/full2.png|x=1", true, true},
  };
  PromoServer server;
  servePictures(server);
  // With the start line answering 404, anything found in zone AC or in the policy could only have
  // come from the end line; the last two checks of the loop rely on this.
  server.route("/start", "", "text/plain", 404);
  for (std::size_t i = 0; i < std::size(cases); ++i) server.route("/end" + std::to_string(i), cases[i].line);
  server.start();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto w = runService(server, "/start", "/end" + std::to_string(i));
    // 260 frames are about 4.3 s: the line is due at frame 180, and the rest leaves room for its
    // pictures.
    w->step(260);
    EXPECT_EQ(xmlOf(*w).secondStoreId == "f.two", cases[i].fullScreenHanded) << cases[i].name;
    EXPECT_EQ(xmlOf(*w).secondPicture.empty(), !cases[i].fullScreenHanded) << cases[i].name;
    EXPECT_EQ(catalogueOf(*w).zoneACEnd.length == 2, cases[i].zoneACEndHanded) << cases[i].name;
    EXPECT_EQ(catalogueOf(*w).zoneAC.length, 0) << cases[i].name;
    EXPECT_EQ(policyOf(*w).caseToUse, 2) << cases[i].name;
  }
}

TEST(RemotePolicy, EndLineComesThreeSecondsAfterTheFirstFrameOnGameTime) {
  PromoServer server;
  servePictures(server);
  server.route("/start", kGoodStart);
  server.route("/end", kGoodEnd);
  server.start();
  auto w = runService(server);
  w->step(60);
  w->world().holdGameStop("test");  // the quit dialog stops game time
  // Ten seconds of frames, over three times the delay, would bring the end line if stopped frames
  // counted.
  w->step(600);
  EXPECT_FALSE(w->logged("DOWNLOAD END"));
  EXPECT_EQ(server.hits("/end"), 0);
  w->world().releaseGameStop("test");
  w->step(118);  // 2.97 s of game time since the first frame
  EXPECT_FALSE(w->logged("DOWNLOAD END"));
  // Game time has now run for 60 + 118 + 4 = 182 frames, or 3.03 s. The two checks sit two frames
  // either side of the mark at 180.
  w->step(4);
  EXPECT_TRUE(w->logged("DOWNLOAD END"));
  // The log line marks the moment the end line falls due, not its arrival, so the picture has to
  // be waited for separately.
  w->stepUntil([&] { return !xmlOf(*w).secondPicture.empty(); });
  EXPECT_EQ(server.hits("/end"), 1);
  w->step(600);
  EXPECT_EQ(w->countLogged("DOWNLOAD END"), 1u);
  EXPECT_EQ(server.hits("/end"), 1);
}

TEST(RemotePolicy, EndLineArrivingFirstIsAppliedFirst) {
  // These three are declared before the server, so they outlive it: the handler below uses them
  // until the server's destructor has waited for it.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  PromoServer server;
  servePictures(server);
  server.route("/end", kGoodEnd);
  // route() can only answer at once, so this handler is registered directly and fills in {{BASE}}
  // itself. It wakes every 20 ms to look at stopping(), which lets the server shut down even when
  // a failed ASSERT leaves the test before `release` is set.
  server.raw().Get("/slowstart", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(m);
    while (!release && !server.server().stopping()) cv.wait_for(lock, std::chrono::milliseconds(20));
    std::string body = kGoodStart;
    for (std::size_t at; (at = body.find("{{BASE}}")) != std::string::npos;) body.replace(at, 8, server.url(""));
    res.set_content(body, "text/plain");
  });
  server.start();
  auto w = runService(server, "/slowstart");
  for (int i = 0; i < 200; ++i) w->world().step();  // past 3 s without waiting on the held start line
  ASSERT_TRUE(w->logged("DOWNLOAD END"));
  // The size is checked first, because `games` may still be empty and games[0] would then read
  // past its end.
  ASSERT_TRUE(w->stepUntil([&] { return !xmlOf(*w).secondPicture.empty() && catalogueOf(*w).zoneACEnd.games.size() == 2 &&
                                        catalogueOf(*w).zoneACEnd.games[0] != nullptr; }));
  EXPECT_EQ(xmlOf(*w).secondStoreId, "f.two");
  EXPECT_EQ(policyOf(*w).caseToUse, 2);
  EXPECT_EQ(catalogueOf(*w).zoneAC.length, 0);
  {
    // The handler runs on a server thread, so the flag changes under the mutex. The inner block
    // ends before notify_all(), so the woken handler does not run into a lock still held here.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(w->stepUntil([&] { return !xmlOf(*w).firstPicture.empty(); }));
  EXPECT_EQ(policyOf(*w).caseToUse, 3);
  EXPECT_EQ(xmlOf(*w).firstStoreId, "f.one");
  // The late start line fills its own places and leaves what the end line stored earlier
  // untouched.
  EXPECT_EQ(xmlOf(*w).secondStoreId, "f.two");
  EXPECT_EQ(catalogueOf(*w).zoneACEnd.games[0]->link, "e.zero,e.one,e.two,e.three");
}

// Nothing listens on the port, so the requests fail to connect. 400 frames (about 6.7 s) also
// cover the end line's turn, and its log line appears although the download fails.
TEST(RemotePolicy, NoServerKeepsTheDefaults) {
  auto w = std::make_unique<NetWorld>();
  const std::string base = "http://127.0.0.1:" + std::to_string(testsupport::closedPort());
  for (const char* key : {"startLineUrl", "endLineUrl", "zoneBUrl", "probeUrl"}) w->deployment.set(key, base + "/x");
  w->loadText(promotest::serviceScene());
  w->step(400);
  auto& p = policyOf(*w);
  EXPECT_EQ(p.caseToUse, 2);
  EXPECT_EQ(p.loadTime, 5);
  EXPECT_EQ(p.showTime, 2);
  EXPECT_EQ(p.BtPrivacyShow, Parents::Off);
  EXPECT_EQ(p.PolicyShow, Policy::On);
  EXPECT_EQ(catalogueOf(*w).zoneAC.length, 0);
  EXPECT_EQ(catalogueOf(*w).zoneACEnd.length, 0);
  EXPECT_EQ(catalogueOf(*w).zoneB.length, 0);
  EXPECT_TRUE(xmlOf(*w).firstPicture.empty());
  EXPECT_FALSE(w->get<game::TestConnect>("LoadAdsApp").Connected);
  EXPECT_TRUE(w->logged("DOWNLOAD END"));
  EXPECT_TRUE(w->loggedPart("engine: download " + base + "/x failed"));
}

TEST(RemotePolicy, BadStartServersGiveBoundedErrorsAndTheGameGoesOn) {
  PromoServer server;
  servePictures(server);
  server.route("/end", kGoodEnd);
  // 10 MiB of text without a declared length.
  server.raw().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    // `sent` belongs to the provider made for this one request, so each request starts from 0. 160
    // chunks of 64 KiB make up the 10 MiB, after which done() closes the body.
    res.set_chunked_content_provider("text/plain", [sent = std::size_t(0)](std::size_t, httplib::DataSink& sink) mutable {
      static const std::string chunk(64 * 1024, 'x');
      if (sent >= 10u * 1024 * 1024) {
        sink.done();
        return true;
      }
      sent += chunk.size();
      // Passing on the result of write() ends the transfer once the client has hung up.
      return sink.write(chunk.data(), chunk.size());
    });
  });
  // The address redirects to itself, so a client that follows redirects without a limit would
  // never finish.
  server.raw().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  server.start();
  for (const char* path : {"/huge", "/loop"}) {
    auto w = runService(server, path);
    w->step(60);
    auto& p = policyOf(*w);
    // A download that fails leaves no partial effect: the text received before the failure is not
    // read as a line.
    EXPECT_EQ(p.caseToUse, 2) << path;
    EXPECT_EQ(p.BtPrivacyShow, Parents::Off) << path;
    EXPECT_TRUE(w->loggedPart("engine: download " + server.url(path) + " failed")) << path;
    // The game goes on: the end line still comes and is applied.
    w->step(200);
    EXPECT_TRUE(w->stepUntil([&] { return !xmlOf(*w).secondPicture.empty(); })) << path;
  }
}

}  // namespace
