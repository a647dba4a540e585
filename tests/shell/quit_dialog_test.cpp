// The quit dialog prefab with its two layouts and zone B tiles, MoreGame, and the navigation
// button's end mode.
#include <gtest/gtest.h>

#include <set>

#include "ads/my_ads_manager.h"
#include "promo/app_in_app_getter.h"
#include "services/test_connect.h"
#include "shell/change_screen.h"
#include "shell/dialogs.h"
#include "shell/loading_target.h"
#include "shell/quit_dialog.h"
#include "support/shell_world.h"

using game::AppInAppGetter;
using shelltest::kQuitDialog;
using shelltest::ShellWorld;

namespace {

// The component is placed on "Main Camera", where the tests fetch it to read or change
// EnableBanner. Its "DialogQuit" field names the dialog object that the back key opens and closes.
const char* kFullScreen = R"({"type": "FullScreen", "DialogQuit": "DialogQuit", "EnableBanner": true})";

// Zone B with `filled` of its `slots` slots holding a game each.
void fillZoneB(engine::World& world, int slots, int filled) {
  // SetLength fixes the slot count before the pushes, so slots beyond `filled` stay without a
  // game. With slots 4 and filled 1, only slot 0 has one.
  game::PromotionZone& zone = AppInAppGetter::of(world).zoneB;
  zone.SetLength(slots);
  for (int i = 0; i < filled; ++i) {
    engine::Sprite s;
    // Pictures count from 1 while store ids count from 0: slot 2 gets "offer-3.svg" and
    // "com.kitestudio.game2". The first test relies on this shift to check that picture and store
    // id belong together.
    s.path = "art/shell/offer-" + std::to_string(i + 1) + ".svg";
    s.imageWidth = s.region.w = 256;
    s.imageHeight = s.region.h = 256;
    zone.Push("com.kitestudio.game" + std::to_string(i), s);
  }
}

// A loaded scene with the service object and the quit dialog, still closed. The constructor leaves
// zone B empty, so a test that wants promoted games calls fillZoneB before opening the dialog.
struct DialogWorld : ShellWorld {
  explicit DialogWorld(bool connected) : ShellWorld(shelltest::adsOptions(true, 0)) {
    loadText(shelltest::serviceScene(connected, kQuitDialog, kFullScreen));
    step(2);
  }
  // Writes the flag on the service object directly. The dialog picks its layout when it opens, so
  // call this while it is closed and then open it.
  void setConnected(bool c) { get<game::TestConnect>("LoadAdsApp").Connected = c; }
  /// Which of the layout's objects are active, in the dialog's field order.
  std::string layout() {
    // Gives one digit per object, '1' for active, in the order of the list below. The expected
    // strings and their column header use the same order, so a change to one must be made in all
    // of them.
    std::string s;
    for (const char* n : {"Rate", "Panel", "PanelSmall", "Frames", "Stay", "Leave", "StaySmall", "LeaveSmall", "Tile1", "Tile2"})
      s += obj(std::string("DialogQuit/") + n).activeSelf() ? '1' : '0';
    return s;
  }
  // Tiles are numbered 1 and 2 as in the prefab, not from 0.
  game::AppInAppAdsZoneB& tile(int i) { return get<game::AppInAppAdsZoneB>("DialogQuit/Tile" + std::to_string(i)); }
  // A tile counts as shown only when it is both drawn and pressable. A false result therefore
  // doesn't say which half is off, and it says nothing about whether the tile's object is active.
  bool tileShows(int i) {
    std::string p = "DialogQuit/Tile" + std::to_string(i);
    return get<engine::SpriteDrawing>(p).enabled && get<engine::Collider>(p).enabled;
  }
};

//                       Rate Panel Small Frames Stay Leave StayS LeaveS Tile1 Tile2
const char* kWith = "1101110011";
// Only the small panel and its two small buttons are active, and both tile objects are off.
const char* kWithout = "0010001100";
// Differs from kWithout only in the last two digits: the tile objects stay active, and a tile
// without a game is hidden through its drawing and collider instead.
const char* kAfterDisableA = "0010001111";

// Each pass opens the dialog, checks it and closes it again, so every pass makes a new pick of two
// games.
TEST(DialogQuit, OpensWithPromotionShowingTwoDifferentGames) {
  DialogWorld w(true);
  fillZoneB(w.world(), 4, 4);
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    w.back();
    ASSERT_EQ(w.layout(), kWith);
    ASSERT_TRUE(w.tileShows(1) && w.tileShows(2));
    ASSERT_NE(w.tile(1).shownStoreId, w.tile(2).shownStoreId);
    // Derives the picture from the last digit of the store id: "com.kitestudio.game2" ends in '2',
    // one character further is '3', giving "offer-3.svg". This works for ids 0 to 8, since the
    // character after '9' is no digit.
    ASSERT_EQ(w.get<engine::SpriteDrawing>("DialogQuit/Tile1").sprite.path,
              "art/shell/offer-" + std::string(1, w.tile(1).shownStoreId.back() + 1) + ".svg");
    seen.insert(w.tile(1).shownStoreId);
    seen.insert(w.tile(2).shownStoreId);
    // The back key toggles the dialog. Without this second press the next pass would close it
    // instead of opening it.
    w.back();
  }
  // Over the 40 openings each of the four games must have come up at least once, so the picks are
  // not stuck on certain slots.
  EXPECT_EQ(seen.size(), 4u);
}

// Zone B is full here, so the connection flag alone leads to the layout without promotion.
TEST(DialogQuit, WithoutConnectionOpensWithoutPromotion) {
  DialogWorld w(false);
  fillZoneB(w.world(), 4, 4);
  w.back();
  EXPECT_EQ(w.layout(), kWithout);
}

// Opened with a connection, then without: the tiles are hidden and their contact areas
// disabled, then their objects deactivated.
TEST(DialogQuit, ConnectionLostHidesBothTilesBeforeDeactivatingThem) {
  DialogWorld w(true);
  fillZoneB(w.world(), 4, 4);
  w.back();
  ASSERT_TRUE(w.tileShows(1) && w.tileShows(2));
  // Closes the dialog, so that the next press opens it anew and the changed flag is read.
  w.back();
  w.setConnected(false);
  w.back();
  EXPECT_EQ(w.layout(), kWithout);
  // The layout string covers only the objects. Drawing and collider are checked one by one,
  // because tileShows would already be false with just one of them off.
  for (int i : {1, 2}) {
    EXPECT_FALSE(w.get<engine::SpriteDrawing>("DialogQuit/Tile" + std::to_string(i)).enabled);
    EXPECT_FALSE(w.get<engine::Collider>("DialogQuit/Tile" + std::to_string(i)).enabled);
  }
}

// The connection alone is not enough: the dialog starts with promotion, both tiles find nothing to
// show, and the small panel takes over while the tile objects stay active.
TEST(DialogQuit, ConnectedButNoZoneBDataFallsBackToTheLayoutWithoutPromotion) {
  DialogWorld w(true);  // zone B not downloaded
  w.back();
  EXPECT_EQ(w.layout(), kAfterDisableA);
  EXPECT_FALSE(w.tileShows(1));
  EXPECT_FALSE(w.tileShows(2));
}

// One tile finds an empty slot, the other a game: the layout without promotion, and the
// successful tile still shows its game.
TEST(DialogQuit, OneTileFailingSwitchesTheLayoutButTheOtherStillShows) {
  DialogWorld w(true);
  fillZoneB(w.world(), 4, 1);  // only slot 0 holds a game
  int mixed = 0;
  // Four slots give six pairs, three of which include slot 0, so some openings show one game and
  // others none. The loop stops at three mixed openings and gives up after 60.
  for (int i = 0; i < 60 && mixed < 3; ++i) {
    w.back();
    bool a = w.tileShows(1), b = w.tileShows(2);
    if (a || b) {
      ++mixed;
      EXPECT_NE(a, b);  // the two picks differ, and only one slot has a game
      EXPECT_EQ(w.layout(), kAfterDisableA);
      // Either tile may be the one that drew slot 0, so the check follows whichever is showing.
      EXPECT_EQ(w.tile(a ? 1 : 2).shownStoreId, "com.kitestudio.game0");
    }
    w.back();
  }
  // Proves that the checks inside the branch really ran three times; otherwise a run without any
  // mixed opening would pass unnoticed.
  EXPECT_EQ(mixed, 3);
}

// Tile and Rate go through the grown-ups' gate before a link opens, while Leave quits with no
// gate. The dialog stays open from one step to the next.
TEST(DialogQuit, TilesRateAndLeaveButtonsOpenTheirLinksOrQuit) {
  DialogWorld w(true);
  fillZoneB(w.world(), 4, 4);
  w.back();
  w.press({-1.8f, 0.55f});  // Tile1
  EXPECT_TRUE(w.device.links.empty()) << "the grown-ups' gate comes first";
  ASSERT_TRUE(w.passGate());
  // Gate and dialog both stop the game. Passing the gate must end only its own stop, so time stays
  // at 0 until the dialog is left.
  EXPECT_EQ(w->timeScale(), 0) << "the dialog still stops the game";
  w.press({0, -1.75f});  // Rate
  ASSERT_TRUE(w.passGate());
  // Links are recorded in the order they were opened: the tile's game first, then the page for
  // rating this game.
  ASSERT_EQ(w.device.links.size(), 2u);
  EXPECT_EQ(w.device.links[0], "market://details?id=" + w.tile(1).shownStoreId);
  EXPECT_EQ(w.device.links[1], "market://details?id=com.kitestudio.laundryday");
  EXPECT_EQ(w->classValues().of<game::DialogQuit>().myURL, "com.kitestudio.laundryday");
  w.tap({2.3f, -1.75f});  // Leave
  EXPECT_EQ(w.device.quitCount, 1);
  // The test device only counts the quit, so the world lives on and shows that leaving also gave
  // back time and sound.
  EXPECT_EQ(w->timeScale(), 1);
  EXPECT_FALSE(w->soundPaused());
}

// Presses the spot where Tile1 reacts in the test above. The tile's object is still active here,
// so it is the disabled collider that must keep the press out.
TEST(DialogQuit, AHiddenTileCannotBePressed) {
  DialogWorld w(true);  // no zone B data: both tiles stay hidden
  w.back();
  w.press({-1.8f, 0.55f});
  EXPECT_TRUE(w.device.links.empty());
}

// Stay resumes the game; the banner comes back only where the scene enables it.
TEST(DialogQuit, StayResumesAndRestoresTheBannerOnlyWhereEnabled) {
  for (bool enable : {true, false}) {
    DialogWorld w(false);
    w.get<game::FullScreen>("Main Camera").EnableBanner = enable;
    w.back();
    ASSERT_EQ(w->timeScale(), 0);
    // Hides the banner by hand while the dialog is open, so a visible banner after Stay can only
    // come from the dialog restoring it.
    game::MyAdsManager::HideBanner(w.world());
    w.tap({-1.5f, -0.65f});  // StaySmall
    EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
    EXPECT_EQ(w->timeScale(), 1);
    EXPECT_FALSE(w->soundPaused());
    EXPECT_EQ(w.ads->view().bannerVisible, enable);
  }
  // The loop starts from a hidden banner, where "hide it" and "leave it alone" look the same.
  // Starting from a visible one tells them apart.
  DialogWorld w(false);
  w.get<game::FullScreen>("Main Camera").EnableBanner = false;
  w.back();
  game::MyAdsManager::ShowBanner(w.world());
  w.tap({-1.5f, -0.65f});
  EXPECT_TRUE(w.ads->view().bannerVisible);  // EnableBanner clear: the banner is not touched
}

// Puts one press target and one tap target outside the dialog's own buttons and sends them the
// same input twice, with the dialog open and then closed. The second round proves that the targets
// work at all.
TEST(DialogQuit, TheBackdropKeepsPressesFromTheSceneBehind) {
  ShellWorld w;
  w.loadText(shelltest::serviceScene(false, std::string(kQuitDialog) + R"(,
    {"name": "Behind", "position": [5, 3, 0], "components": [{"type": "Collider"}, {"type": "QuitButton"}]},
    {"name": "Holder", "children": [{"name": "Button", "position": [-5, 3, 0], "components": [
      {"type": "Sprite", "image": "art/common/button-home.svg"}, {"type": "Control", "target": "Behind", "operation": "Nothing"},
      {"type": "CancelButton"}]}]})",
                                     kFullScreen));
  w.step();
  w.back();
  w.press({5, 3});
  w.tap({-5, 3});
  EXPECT_EQ(w.device.quitCount, 0);
  EXPECT_FALSE(w.logged("AAAAAAAAAHolder"));
  w.back();  // closed: the same presses reach the scene
  w.press({5, 3});
  w.tap({-5, 3});
  EXPECT_EQ(w.device.quitCount, 1);
  EXPECT_TRUE(w.logged("AAAAAAAAAHolder"));
}

// The scene has no "LoadAdsApp", so nothing tells the dialog whether there is a connection. It
// must still open in the layout stored in the prefab, with a working small Stay button.
TEST(DialogQuit, WithoutTheServiceObjectItKeepsItsOwnLayoutAndStaysUsable) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Ads", "components": [{"type": "MyAdsManager"}]},
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}, )" +
             std::string(kFullScreen) + R"(]},)" + kQuitDialog + "]}");
  w.step();
  w.back();
  ASSERT_TRUE(w.obj("DialogQuit").activeSelf());
  EXPECT_EQ(w.obj("DialogQuit/StaySmall").activeSelf(), true);
  w.tap({-1.5f, -0.65f});
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  EXPECT_EQ(w->timeScale(), 1);
}

// ---- MoreGame ----

TEST(MoreGame, OpensTheStorePageOfOurGamesOrItsOwnLinkUnchanged) {
  // "Default" has no myURL and falls back to the developer page. "Own" has a link with a space in
  // it, which must reach the device without being encoded.
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Default", "position": [-3, 0], "components": [{"type": "Collider"}, {"type": "MoreGame"}]},
    {"name": "Own", "position": [3, 0], "components": [{"type": "Collider"}, {"type": "MoreGame", "myURL": "https://store.example/x?id=a b"}]}]})");
  w.step();
  w.deployment.set("parentalGate", false);  // the Part's own presses; the gate is tested on its own
  w.press({-3, 0});
  w.press({3, 0});
  EXPECT_EQ(w.device.links,
            (std::vector<std::string>{"https://store.example/developer?id=Kite+Studio", "https://store.example/x?id=a b"}));
}

// ---- ChangeScreen ----

std::string endScene(bool connected, bool isEnd) {
  // Both menus start inactive, so a test can see whether the button opened them. The quit dialog
  // is included because one test opens and closes it after the button has hidden the banner.
  return shelltest::serviceScene(
      connected,
      std::string(kQuitDialog) + R"(,
      {"name": "Menu1", "active": false}, {"name": "Menu2", "active": false},
      {"name": "Next", "position": [6, -3, 0], "components": [{"type": "Collider"},
        {"type": "ChangeScreen", "screenName": "Next1", "isEnd": )" +
          (isEnd ? "true" : "false") + R"(, "menu1": "Menu1", "menu2": "Menu2"}]})",
      kFullScreen);
}

// With isEnd false the connection makes no difference: the first press already stores the target
// name and loads the loading screen.
TEST(ChangeScreen, OutsideEndModeEveryPressGoesThroughTheLoadingScreen) {
  for (bool connected : {true, false}) {
    ShellWorld w;
    w.loadText(endScene(connected, false));
    w.step();
    w.press({6, -3});
    EXPECT_EQ(w.scenesLoaded.back(), "AdmobLoading");
    EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name, "Next1");
  }
}

// The first press stays in the scene, opens both menus and hides the banner. Only the second press
// goes on to the loading screen.
TEST(ChangeScreen, EndModeOnlineOpensTheMenusAndKeepsTheBannerHidden) {
  ShellWorld w(shelltest::adsOptions(true, 0));
  w.loadText(endScene(true, true));
  w.step(2);
  ASSERT_TRUE(w.ads->view().bannerVisible);
  w.press({6, -3});
  EXPECT_EQ(w.scenesLoaded.back(), "Test");
  EXPECT_TRUE(w.logged("aaa"));
  EXPECT_FALSE(w.ads->view().bannerVisible);
  // The flag has to be cleared as well as the banner hidden: the quit dialog restores the banner
  // on closing wherever EnableBanner is set, as the back presses below would reveal.
  EXPECT_FALSE(w.get<game::FullScreen>("Main Camera").EnableBanner);
  EXPECT_TRUE(w.obj("Menu1").activeSelf());
  EXPECT_TRUE(w.obj("Menu2").activeSelf());
  w.back();  // the quit dialog, opened and closed, leaves the banner hidden
  w.back();
  EXPECT_FALSE(w.ads->view().bannerVisible);
  w.press({6, -3});
  EXPECT_EQ(w.scenesLoaded.back(), "AdmobLoading");
  EXPECT_EQ(w->classValues().of<game::LoadingTarget>().name, "Next1");
}

// Offline the first press is used up without touching menus, banner or EnableBanner. The second
// press then leaves as usual and doesn't log "aaa" again.
TEST(ChangeScreen, EndModeOfflineOnlyLogsThenTheSecondPressLeaves) {
  ShellWorld w(shelltest::adsOptions(true, 0));
  w.loadText(endScene(false, true));
  w.step(2);
  w.press({6, -3});
  EXPECT_EQ(w.scenesLoaded.back(), "Test");
  EXPECT_TRUE(w.logged("aaa"));
  EXPECT_TRUE(w.ads->view().bannerVisible);
  EXPECT_TRUE(w.get<game::FullScreen>("Main Camera").EnableBanner);
  EXPECT_FALSE(w.obj("Menu1").activeSelf());
  EXPECT_FALSE(w.obj("Menu2").activeSelf());
  w.press({6, -3});
  EXPECT_EQ(w.scenesLoaded.back(), "AdmobLoading");
  EXPECT_EQ(w.countLogged("aaa"), 1u);
}

TEST(ChangeScreen, EndModeWithoutTheServiceObjectHasLeftEndModeWhenItStops) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Next", "components": [{"type": "Collider"}, {"type": "ChangeScreen", "screenName": "Next1", "isEnd": true}]}]})");
  w.step();
  w.press({0, 0});
  auto& b = w.get<game::ChangeScreen>("Next");
  // The scene sets isEnd to true and the press stops at the missing service object, yet the flag
  // is already false. It must be cleared before that lookup, or every later press would stop at
  // the same place and the player could never leave.
  EXPECT_FALSE(b.isEnd);
  EXPECT_FALSE(b.showEndOnce);
  EXPECT_TRUE(w.logged(R"(engine: ChangeScreen on "Next" (pressed): missing reference "LoadAdsApp")"))
      << ::testing::PrintToString(w.log());
  w.press({0, 0});
  EXPECT_EQ(w.scenesLoaded.back(), "AdmobLoading");
}

}  // namespace
