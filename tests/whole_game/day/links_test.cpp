// Every link the game opens under the sample server reaches a page that shows: the game runs in
// a window (SDL's dummy driver) through scripts/with-server, with a stand-in for the desktop's
// link opener first in PATH that records each address it is handed and what that address
// answers while the server is still up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_world.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeScript(const std::string& file, const std::string& text) {
  std::ofstream(file) << text;
  fs::permissions(file, fs::perms::owner_all);
}

/// The sample store's names by store identifier (promo-server/public/store/catalogue.txt).
std::map<std::string, std::string> storeNames() {
  std::map<std::string, std::string> names;
  std::istringstream in(readFile(std::string(LD_SOURCE_DIR) + "/promo-server/public/store/catalogue.txt"));
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, std::regex(R"(([a-z0-9.]+)\|([^|]+)\|.*)"))) names[m[1]] = m[2];
  }
  return names;
}

struct Opened {
  std::string address;
  std::string status;
  std::string page;
};

}  // namespace

TEST(Links, PrivacyButtonPromotionTileAndRateButtonOpenPagesTheSampleServerAnswers) {
  if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
  testsupport::TempDir dir;
  fs::create_directories(dir.file("bin"));
  // The desktop device asks xdg-mime for a "market:" handler (none here, so store links go to
  // the store's web page) and hands every link to xdg-open.
  writeScript(dir.file("bin/xdg-mime"), "#!/bin/sh\nexit 0\n");
  writeScript(dir.file("bin/xdg-open"),
              "#!/bin/sh\n"
              "n=$(ls \"$LINKS_DIR\" | grep -c '^page-')\n"
              "page=\"$LINKS_DIR/page-$n.html\"\n"
              "code=$(curl -s -o \"$page\" -w '%{http_code}' --max-time 20 \"$1\")\n"
              "printf '%s %s %s\\n' \"$1\" \"$code\" \"$page\" >> \"$LINKS_DIR/opened.txt\"\n");
  // Home, started directly: wait for the lines, pictures and probe; close the big promotion
  // if it shows; tap the first tile; open the privacy popup and its policy link; close it;
  // open the quit dialog with the back key and tap its rate button. A grown-up passes the
  // gate after each link ("gate").
  std::ofstream(dir.file("home.txt")) << "wait 300\ntap @PromoPopup/Close\nwait 10\ntap @Tile1\ngate\nwait 20\n"
                                         "tap @PrivacyCorner/BtPrivacy\nwait 30\ntap @PrivacyCorner/Privacy/PolicyLink\n"
                                         "gate\nwait 20\ntap @PrivacyCorner/Privacy/Close\nwait 30\nback\nwait 40\n"
                                         "tap @DialogQuit/Rate\ngate\nwait 120\n";
  std::string cmd = "LINKS_DIR=" + dir.path() + " PATH=" + dir.file("bin") + ":$PATH" +
                    " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + LD_SOURCE_DIR + "/scripts/with-server " +
                    LD_BIN_DIR + "/laundry-day --scene Home --replay " + dir.file("home.txt") +
                    " --settings @SETTINGS@ --data-dir " + dir.file("data") + " > " + dir.file("out.txt") + " 2>&1";
  int status = std::system(cmd.c_str());
  const std::string out = readFile(dir.file("out.txt"));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

  std::vector<Opened> opened;
  std::istringstream lines(readFile(dir.file("opened.txt")));
  for (Opened o; lines >> o.address >> o.status >> o.page;) opened.push_back(o);
  ASSERT_EQ(opened.size(), 3u) << out;
  const std::regex local(R"(http://127\.0\.0\.1:[0-9]+/(.*))");
  std::smatch m;

  // The tile: the store's page of the game it showed, which names that game.
  ASSERT_TRUE(std::regex_match(opened[0].address, m, local)) << opened[0].address;
  const std::string tile = m[1];
  ASSERT_EQ(tile.rfind("store/details?id=", 0), 0u) << tile;
  const std::string name = storeNames()[tile.substr(std::string("store/details?id=").size())];
  ASSERT_FALSE(name.empty()) << tile;
  // The privacy policy, then the store's page of the game itself.
  ASSERT_TRUE(std::regex_match(opened[1].address, m, local)) << opened[1].address;
  EXPECT_EQ(m[1], "privacy.html");
  ASSERT_TRUE(std::regex_match(opened[2].address, m, local)) << opened[2].address;
  EXPECT_EQ(m[1], "store/details?id=com.kitestudio.laundryday");

  const std::string named[] = {"<h1>" + name + "</h1>", "<h1>Laundry Day: privacy policy</h1>",
                               "<h1>Laundry Day</h1>"};
  for (std::size_t i = 0; i < opened.size(); ++i) {
    SCOPED_TRACE(opened[i].address);
    EXPECT_EQ(opened[i].status, "200");
    EXPECT_NE(readFile(opened[i].page).find(named[i]), std::string::npos);
  }
}
