// The whole day headless, as the bot plays it from a fresh data folder with the sample server
// on loopback: the scene trail, a second start that skips the terms, every scene's goal
// picture, and the promotion wiring at Home and End: which picture each tile and popup
// shows, and which store page each tap opens. Pictures are matched by what the dump shows
// (the catalogue's and the service object's pictures), links by the recorded openings, so
// the checks hold whatever the layout. Screenshots land in the build folder (e2e-shots/).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "day_run.h"
#include "engine/json_lite.h"
#include "support/headless_world.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::vector<std::string> kDay = {"Start",        "Terms",   "Intro",        "HomeLoading", "Home",
                                       "AdmobLoading", "Washing", "AdmobLoading", "Hanging",     "AdmobLoading",
                                       "Sorting",      "AdmobLoading", "LineUp",  "AdmobLoading", "DressUp",
                                       "AdmobLoading", "End",     "AdmobLoading", "Home"};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, c)) out.push_back(part);
  return out;
}

/// The value of "key=value" in one of the sample server's configuration lines.
std::string lineValue(const std::string& file, const std::string& key) {
  for (const std::string& field : split(readFile(file), '|'))
    if (field.rfind(key + "=", 0) == 0) return field.substr(key.size() + 1);
  ADD_FAILURE() << "no " << key << "= in " << file;
  return "";
}

/// The text between <tag> and </tag> in a sample document.
std::string element(const std::string& file, const std::string& tag) {
  std::string text = readFile(file);
  auto from = text.find("<" + tag + ">"), to = text.find("</" + tag + ">");
  if (from == std::string::npos || to == std::string::npos) return "";
  from += tag.size() + 2;
  return text.substr(from, to - from);
}

/// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& file) {
  std::string h = readFile(file).substr(16, 8);
  auto be = [&](int at) {
    return (int(static_cast<unsigned char>(h[at])) << 24) | (int(static_cast<unsigned char>(h[at + 1])) << 16) |
           (int(static_cast<unsigned char>(h[at + 2])) << 8) | int(static_cast<unsigned char>(h[at + 3]));
  };
  return {be(0), be(4)};
}

json readDump(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    ADD_FAILURE() << "the bot wrote no dump " << file;
    return json::object();
  }
  return json::parse(in);
}

const json& object(const json& dump, const std::string& path) {
  static const json none = json::object();
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o;
  ADD_FAILURE() << "no object " << path << " in the dump of " << dump.value("scene", "?");
  return none;
}

json field(const json& dump, const std::string& path, const std::string& type, const std::string& name) {
  for (auto& c : object(dump, path).value("components", json::array()))
    if (c["type"] == type) return c.value(name, json());
  ADD_FAILURE() << path << " has no " << type;
  return nullptr;
}

std::string market(const std::string& id) { return "market://details?id=" + id; }

/// The links the headless device would have opened, in order, from the run's log file.
std::vector<std::string> openedLinks(const std::string& logFile) {
  const std::string mark = "would open ";
  std::vector<std::string> links;
  std::istringstream log(readFile(logFile));
  for (std::string line; std::getline(log, line);)
    if (auto at = line.find(mark); at != std::string::npos) links.push_back(line.substr(at + mark.size()));
  return links;
}

/// The path of the object under `root` in a scene file whose Control calls `operation`: the
/// popup's store button, wherever the layout puts it.
std::string controlPath(const std::string& sceneFile, const std::string& root, const std::string& operation) {
  engine::JNode scene;
  engine::JsonError err;
  if (!engine::parseJson(readFile(sceneFile), scene, err)) {
    ADD_FAILURE() << sceneFile << ":" << err.line << ": " << err.message;
    return root;
  }
  std::string found;
  auto walk = [&](auto& self, const engine::JNode& o, const std::string& path) -> void {
    if (const engine::JNode* comps = o.get("components"))
      for (const engine::JNode& c : comps->items)
        if (const engine::JNode* op = c.get("operation"); op && op->isString() && op->text == operation && found.empty())
          found = path;
    if (const engine::JNode* kids = o.get("children"))
      for (const engine::JNode& k : kids->items)
        if (const engine::JNode* n = k.get("name")) self(self, k, path + "/" + n->text);
  };
  for (const engine::JNode& o : scene.get("objects")->items)
    if (const engine::JNode* n = o.get("name"); n && n->text == root) walk(walk, o, root);
  if (found.empty()) ADD_FAILURE() << "no control of " << root << " calls " << operation << " in " << sceneFile;
  return found.empty() ? root : found;
}

/// The steps the bot takes at Home and End before the committed replays: look, then tap
/// each promotion once (the full-screen one first: it covers the scene). Each tap opens the
/// grown-ups' gate, which the bot passes before it goes on.
std::string homeSteps(const std::string& dir, const std::string& popupButton) {
  return "wait 30\ndump " + dir + "/home.json\ntap @" + popupButton + "\nwait 2\ntap @Tile1\nwait 2\ntap @Tile2\n"
         "wait 2\nback\nwait 2\ndump " + dir + "/quit.json\ntap @DialogQuit/Tile1\nwait 2\ntap @DialogQuit/Tile2\n"
         "wait 2\nback\nwait 10\n";
}
std::string endSteps(const std::string& dir, const std::string& popupButton) {
  return "wait 30\ndump " + dir + "/end.json\ntap @" + popupButton + "\nwait 2\n";
}

/// A copy of the game's content whose Home and End replays take the steps above first.
std::string contentWithPromotionTaps(const testsupport::TempDir& dir) {
  std::string content = dir.file("content");
  fs::copy(LD_CONTENT_DIR, content, fs::copy_options::recursive);
  const std::string scenes = std::string(LD_CONTENT_DIR) + "/scenes/";
  const std::string homeButton = controlPath(scenes + "Home.json", "PromoPopup", "gotoLink");
  const std::string endButton = controlPath(scenes + "End.json", "PromoPopup", "gotoLink");
  for (auto [scene, steps] :
       {std::pair{"Home", homeSteps(dir.path(), homeButton)}, std::pair{"End", endSteps(dir.path(), endButton)}}) {
    std::string file = content + "/replays/" + scene + ".txt";
    std::string committed = readFile(file);
    std::ofstream(file) << steps << committed;
  }
  return content;
}

}  // namespace

TEST(HeadlessDay, TheBotPlaysTheDayAndEveryPromotionShowsAndOpensItsOwnGame) {
  testsupport::TempDir dir;
  std::string content = contentWithPromotionTaps(dir);
  // Left in the build folder for a look at every scene's first frame and goal state.
  std::string shots = std::string(LD_BIN_DIR) + "/../e2e-shots";
  fs::create_directories(shots);
  for (auto& e : fs::directory_iterator(shots))
    if (e.path().extension() == ".png") fs::remove(e.path());
  daytest::Run day = daytest::playWithServer("", "--headless --autoplay --settings @SETTINGS@ --seed 11 --content " +
                                                     content + " --data-dir " + dir.file("data") + " --shots-dir " + shots,
                                             dir.file("trail"));
  ASSERT_EQ(day.code, 0) << daytest::joined(day.log, "\n");
  EXPECT_EQ(day.trail, kDay);

  // What the sample server promotes (promo-server/public).
  const std::string config = std::string(LD_SOURCE_DIR) + "/promo-server/public/config/";
  const std::vector<std::string> ac = split(lineValue(config + "start.txt", "ac"), ',');
  const std::vector<std::string> acEnd = split(lineValue(config + "end.txt", "acend"), ',');
  const std::string first = lineValue(config + "start.txt", "full"), second = lineValue(config + "end.txt", "full");
  const std::vector<std::string> zoneB = split(element(config + "zone-b.xml", "games"), ',');
  ASSERT_EQ(ac.size(), 4u);
  ASSERT_EQ(acEnd.size(), 4u);
  ASSERT_EQ(zoneB.size(), 4u);
  const auto [acWidth, acHeight] = pngSize(std::string(LD_SOURCE_DIR) + "/promo-server/public/promo/zone-ac.png");
  const std::string lowerLeft = "[0,0," + std::to_string(acWidth / 2) + "," + std::to_string(acHeight / 2) + "]";

  // Home: the tiles show the first quarter (lower left: the third game) of zone AC and of
  // zone AC-end; the popup shows the first full-screen promotion.
  json home = readDump(dir.file("home.json"));
  const json& catalogue = home["classValues"];
  const json acSlot = catalogue["AppInAppGetter.games_zoneAC"][0], acEndSlot = catalogue["AppInAppGetter.games_zoneACEnd"][0];
  ASSERT_TRUE(acSlot.is_object() && acSlot["imgShow"].is_string()) << "zone AC has no picture: " << acSlot;
  ASSERT_TRUE(acEndSlot.is_object() && acEndSlot["imgShow"].is_string()) << "zone AC-end has no picture: " << acEndSlot;
  const std::string acPicture = acSlot["imgShow"], acEndPicture = acEndSlot["imgShow"];
  ASSERT_NE(acPicture, acEndPicture);
  EXPECT_EQ(field(home, "Tile1", "Sprite", "image"), acPicture + lowerLeft);
  EXPECT_EQ(field(home, "Tile1", "AppInAppAds", "linkConnect"), ac[2]);
  EXPECT_EQ(field(home, "Tile2", "Sprite", "image"), acEndPicture + lowerLeft);
  EXPECT_EQ(field(home, "Tile2", "AppInAppAds", "linkConnect"), acEnd[2]);
  const json firstPicture = field(home, "LoadAdsApp", "LoadXmlImage", "mySprite");
  const json secondPicture = field(home, "LoadAdsApp", "LoadXmlImage", "mySpriteEnd");
  ASSERT_TRUE(firstPicture.is_string() && secondPicture.is_string()) << "a full-screen picture never arrived";
  ASSERT_NE(firstPicture, secondPicture);
  EXPECT_TRUE(object(home, "PromoPopup").value("activeInScene", false));
  EXPECT_EQ(field(home, "PromoPopup/Picture", "Sprite", "image"), firstPicture);

  // The quit dialog: two different games of zone B, each with its own quarter.
  json quit = readDump(dir.file("quit.json"));
  EXPECT_TRUE(object(quit, "DialogQuit").value("activeInScene", false));
  std::vector<std::string> quitGames;
  for (const char* tile : {"DialogQuit/Tile1", "DialogQuit/Tile2"}) {
    json id = field(quit, tile, "AppInAppAdsZoneB", "linkConnect");
    ASSERT_TRUE(id.is_string()) << tile;
    quitGames.push_back(id);
    EXPECT_NE(std::find(zoneB.begin(), zoneB.end(), quitGames.back()), zoneB.end()) << tile << ": " << id;
    json picture;
    for (auto& slot : quit["classValues"]["AppInAppGetter.games_zoneB"])
      if (slot.is_object() && slot["link"] == id) picture = slot["imgShow"];
    EXPECT_EQ(field(quit, tile, "Sprite", "image"), picture) << tile;
    EXPECT_EQ(field(quit, tile, "Sprite", "enabled"), true) << tile;
    EXPECT_EQ(field(quit, tile, "Collider", "enabled"), true) << tile;
  }
  EXPECT_NE(quitGames[0], quitGames[1]);

  // End: the popup shows the second full-screen promotion.
  json end = readDump(dir.file("end.json"));
  EXPECT_TRUE(object(end, "PromoPopup").value("activeInScene", false));
  EXPECT_EQ(field(end, "PromoPopup/Picture", "Sprite", "image"), secondPicture);

  // Each tap opened the store page of the game it showed, in the order tapped (the bot passes
  // the grown-ups' gate that each tap opens).
  const std::vector<std::string> expected = {market(first),        market(ac[2]),        market(acEnd[2]),
                                             market(quitGames[0]), market(quitGames[1]), market(second)};
  EXPECT_EQ(openedLinks(dir.file("data/laundry-day.log")), expected);

  // Every scene's goal state shows the scene: not blank, and not its first frame.
  for (const char* scene : {"Terms", "Intro", "HomeLoading", "Home", "Washing", "Hanging", "Sorting", "LineUp",
                            "DressUp", "End"}) {
    daytest::expectSceneWasPlayed(shots, scene);
  }
}

TEST(HeadlessDay, ASecondStartSkipsTheTerms) {
  testsupport::TempDir dir;
  const std::string args = "--headless --autoplay --settings @SETTINGS@ --data-dir " + dir.file("data");
  daytest::Run first = daytest::playWithServer("", args + " --seed 11", dir.file("trail1"));
  ASSERT_EQ(first.code, 0) << daytest::joined(first.log, "\n");
  daytest::Run second = daytest::playWithServer("", args + " --seed 12", dir.file("trail2"));
  ASSERT_EQ(second.code, 0) << daytest::joined(second.log, "\n");
  std::vector<std::string> withoutTerms = kDay;
  withoutTerms.erase(std::find(withoutTerms.begin(), withoutTerms.end(), "Terms"));
  EXPECT_EQ(second.trail, withoutTerms);
}

// The day by the next-step hint alone: the hint bot sees only where the hint's glow and hand
// are drawn, and a grown-up does the terms and the gate. From a first start it gets to the
// end screen and back home; a second start it passes the title by its hint. Every hint it
// followed is left in the build folder (e2e-shots/hints/<Scene>-hint-N.png).
TEST(HeadlessDay, TheHintsAloneLeadThroughTheWholeDay) {
  testsupport::TempDir dir;
  const std::string shots = std::string(LD_BIN_DIR) + "/../e2e-shots/hints";
  fs::remove_all(shots);
  const std::string args = "--headless --autoplay-hints --settings @SETTINGS@ --data-dir " + dir.file("data");
  daytest::Run day = daytest::playWithServer("", args + " --seed 11 --shots-dir " + shots, dir.file("trail1"));
  ASSERT_EQ(day.code, 0) << daytest::joined(day.log, "\n");
  EXPECT_EQ(day.trail, kDay);
  for (const char* scene : {"HomeLoading", "Home", "Washing", "Hanging", "Sorting", "LineUp", "DressUp", "End"}) {
    SCOPED_TRACE(scene);
    EXPECT_TRUE(fs::exists(shots + "/" + scene + "-hint-1.png")) << "no hint followed";
  }

  daytest::Run again = daytest::playWithServer("", args + " --seed 12 --autoplay-until Home", dir.file("trail2"));
  ASSERT_EQ(again.code, 0) << daytest::joined(again.log, "\n");
  EXPECT_EQ(again.trail, (std::vector<std::string>{"Start", "Intro", "HomeLoading", "Home"}));
}
