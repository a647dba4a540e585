// The back key and the game stop around dialogs (FullScreen, StartDialog), the dialog buttons
// and ShowFullBanner.
#include <gtest/gtest.h>

#include "ads/my_ads_manager.h"
#include "shell/dialogs.h"
#include "shell/loading.h"
#include "support/shell_world.h"

using shelltest::kQuitDialog;
using shelltest::ShellWorld;

namespace {

// The tests build shell worlds from scene text, drive them with the back key, the pointer or
// messages, and check which objects stay active, whether the game is stopped, the banner and the
// log. FullScreen takes one step per back press: terms popups first, then "xmlTems", then the quit
// dialog. StartDialog instances share one class-wide gameStopped flag, so what one dialog does
// decides whether another may stop the game. A missing object or component ends the current action
// with a log line, and the steps after it do not happen.
std::string fullScreen(bool enableBanner, bool withDialog = true) {
  return std::string(R"({"type": "FullScreen", "EnableBanner": )") + (enableBanner ? "true" : "false") +
         (withDialog ? R"(, "DialogQuit": "DialogQuit"})" : "}");
}

// A fragment without outer brackets or a trailing comma; whoever adds more objects must put the
// comma in between.
const char* kPopups = R"(
  {"name": "TermOfUse1", "components": [{"type": "TermOfUse"}]},
  {"name": "TermOfUse2", "components": [{"type": "TermOfUse"}]})";

// A stop means both time scale 0 and paused sound. running is not simply the opposite: a
// half-stopped state, such as scale 0 with the sound still on, fails both checks.
bool stopped(ShellWorld& w) { return w->timeScale() == 0 && w->soundPaused(); }
bool running(ShellWorld& w) { return w->timeScale() == 1 && !w->soundPaused(); }

TEST(FullScreen, FixesTheAspectMakesHitTestersBlockAndShowsTheBannerWhereEnabled) {
  for (bool enable : {true, false}) {
    ShellWorld w(shelltest::adsOptions(true, 0));
    // The camera starts with aspect 2, so the value read below can only come from FullScreen. No
    // quit dialog is referenced, since this scene has none.
    w.loadText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "aspect": 2}, )" +
               fullScreen(enable, false) + R"(]},
      {"name": "Ads", "components": [{"type": "MyAdsManager"}]},
      {"name": "Ui", "components": [{"type": "HitTester"}], "children": [{"name": "More", "components": [{"type": "HitTester", "blocking": "flat"}]}]}]})");
    w.step();
    EXPECT_FLOAT_EQ(w.get<engine::Camera>("Main Camera").aspect, 1.6666666f);
    auto& fs = w.get<game::FullScreen>("Main Camera");
    // The second tester is a child of the first and starts as "flat", so the search must reach
    // nested objects and the loop below must see its mode changed.
    ASSERT_EQ(fs.hitTesters.size(), 2u);
    for (auto* h : {&w.get<engine::HitTester>("Ui"), &w.get<engine::HitTester>("Ui/More")})
      EXPECT_EQ(h->blocking, engine::HitTester::All);
    EXPECT_EQ(w.ads->view().bannerVisible, enable);
  }
}

// Both terms popups open: the first press closes the second popup, the next the first, the
// third opens the quit dialog.
TEST(FullScreen, BackKeyClosesTheTermsPopupsInOrderThenOpensTheQuitDialog) {
  ShellWorld w;
  w.loadText(shelltest::serviceScene(false, std::string(kPopups) + "," + kQuitDialog, fullScreen(false)));
  w.step();
  w.back();
  EXPECT_FALSE(w.obj("TermOfUse2").activeSelf());
  EXPECT_TRUE(w.obj("TermOfUse1").activeSelf());
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  w.back();
  EXPECT_FALSE(w.obj("TermOfUse1").activeSelf());
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  // Closing popups must leave the game running; only the quit dialog stops it.
  EXPECT_TRUE(running(w));
  w.back();
  EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
  EXPECT_TRUE(stopped(w));
}

TEST(FullScreen, APopupWithoutTermOfUseEndsTheBackPressWithoutEffect) {
  ShellWorld w;
  // Both objects have the names FullScreen looks for but no components. TermOfUse2 comes first, so
  // its missing component ends the press before "xmlTems" or the quit dialog gets a turn.
  w.loadText(shelltest::serviceScene(false, R"({"name": "TermOfUse2"}, {"name": "xmlTems"},)" + std::string(kQuitDialog),
                                     fullScreen(false)));
  w.step();
  w.back();
  EXPECT_TRUE(w.obj("TermOfUse2").activeSelf());
  EXPECT_TRUE(w.obj("xmlTems").activeSelf());
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  // The message says "each frame" because the back key is handled in the per-frame update.
  EXPECT_TRUE(w.logged(R"(engine: FullScreen on "Main Camera" (each frame): missing reference "TermOfUse on TermOfUse2")"))
      << ::testing::PrintToString(w.log());
}

TEST(FullScreen, BackKeyHidesXmlTemsBeforeTheQuitDialog) {
  ShellWorld w;
  w.loadText(shelltest::serviceScene(false, R"({"name": "xmlTems"},)" + std::string(kQuitDialog), fullScreen(false)));
  w.step();
  w.back();
  // A plain object is enough here: it is hidden by name and needs no component. The press is used
  // up by that, so the dialog waits for the next one.
  EXPECT_FALSE(w.obj("xmlTems").activeSelf());
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  w.back();
  EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
}

// Twice with no popup: open (game stopped, banner hidden), then closed (game running, the
// banner back only where the scene enables it).
TEST(FullScreen, BackKeyTwiceOpensThenClosesTheQuitDialog) {
  for (bool enable : {true, false}) {
    ShellWorld w(shelltest::adsOptions(true, 0));
    w.loadText(shelltest::serviceScene(false, kQuitDialog, fullScreen(enable)));
    w.step(2);
    // Asserted first, because finding the banner hidden later proves nothing if it was never up.
    ASSERT_EQ(w.ads->view().bannerVisible, enable);
    double t0 = w->gameTime();
    w.back();
    EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
    EXPECT_TRUE(stopped(w));
    EXPECT_FALSE(w.ads->view().bannerVisible);
    // Half a second of stopped frames must add nothing to the game time; with frames of 1/60 s the
    // sum stays at t0 + 1/60.
    w.step(30);
    EXPECT_DOUBLE_EQ(w->gameTime(), t0 + w->frameSeconds());  // only the frame before the stop counted
    w.back();
    EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
    EXPECT_TRUE(running(w));
    EXPECT_EQ(w.ads->view().bannerVisible, enable) << "EnableBanner " << enable;
  }
}

TEST(FullScreen, BackKeyWithoutAQuitDialogDoesNothing) {
  ShellWorld w;
  // The dialog is in the scene but FullScreen holds no reference to it, so it is not looked up by
  // name.
  w.loadText(shelltest::serviceScene(false, kQuitDialog, fullScreen(false, false)));
  w.step();
  w.back();
  EXPECT_FALSE(w.obj("DialogQuit").activeSelf());
  EXPECT_TRUE(running(w));
}

TEST(FullScreen, WithoutAMainCameraTheBannerKeepsItsState) {
  ShellWorld w(shelltest::adsOptions(true, 0));
  w.loadText(shelltest::serviceScene(false));
  w.step(2);
  // Shown by hand first, so that an unwanted hide in the next scene would be noticed.
  game::MyAdsManager::ShowBanner(w.world());
  // The camera is named "Cam", so the lookup of "Main Camera" fails. The first-frame work ends
  // there, before the banner is touched.
  w.loadText(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}, {"type": "FullScreen"}]}]})", "NoMain");
  w.step();
  EXPECT_TRUE(w.ads->view().bannerVisible);
  EXPECT_TRUE(w.logged(R"(engine: FullScreen on "Cam" (first frame): missing reference "Main Camera")"))
      << ::testing::PrintToString(w.log());
}

// ---- StartDialog ----

TEST(StartDialog, StopsTheGameWhileShownAndResumesWhenClosed) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Manager", "components": [{"type": "GameManager"}]},
    {"name": "D1", "components": [{"type": "StartDialog", "checkbanner": true}]},
    {"name": "D2", "components": [{"type": "StartDialog"}]}]})");
  w.step();
  EXPECT_TRUE(stopped(w));
  EXPECT_TRUE(w->classValues().of<game::StartDialog>().gameStopped);
  w.obj("D1").setActive(false);  // closing either resumes...
  // No step in between: closing a dialog resumes the game at once, not in the next frame.
  EXPECT_TRUE(running(w));
  EXPECT_FALSE(w->classValues().of<game::StartDialog>().gameStopped);
  w.step();  // ...and the one still open stops the game again
  EXPECT_TRUE(stopped(w));
  w.obj("D2").setActive(false);
  w.step();
  EXPECT_TRUE(running(w));
}

TEST(StartDialog, WithCheckbannerAndNoGameManagerItSetsCheckButDoesNotStop) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "D1", "components": [{"type": "StartDialog", "checkbanner": true}]},
    {"name": "D2", "components": [{"type": "StartDialog"}]}]})");
  w.step(3);
  // Without a GameManager, D1 sets the shared flag and then breaks off before stopping the game.
  // D2 finds the flag already set and does nothing, so the game runs on with both dialogs open.
  EXPECT_TRUE(w->classValues().of<game::StartDialog>().gameStopped);
  EXPECT_TRUE(running(w));
  EXPECT_TRUE(w.logged(R"(engine: StartDialog on "D1" (each frame): missing reference "the scene's GameManager")"))
      << ::testing::PrintToString(w.log());
  // Closing D1 clears the flag, which lets D2 act in its next frame.
  w.obj("D1").setActive(false);
  w.step();
  EXPECT_TRUE(stopped(w));  // D2 may stop it now
}

TEST(StartDialog, RemovedWithItsSceneStillClearsCheck) {
  ShellWorld w;
  w.loadText(R"({"objects": [{"name": "D", "components": [{"type": "StartDialog"}]}]})");
  w.step();
  // The flag belongs to the class and not to the scene, so it would outlive the dialog. Left set,
  // it would keep a dialog in the next scene from stopping the game.
  ASSERT_TRUE(w->classValues().of<game::StartDialog>().gameStopped);
  w->switchScene("Home");
  w.step();
  EXPECT_FALSE(w->classValues().of<game::StartDialog>().gameStopped);
  EXPECT_TRUE(running(w));
}

// ---- Buttons ----

const char* kButtons = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Dialog", "children": [{"name": "Box", "children": [
    {"name": "No", "position": [-2, 0], "components": [{"type": "Collider"}, {"type": "YesNoController"}]},
    {"name": "Yes", "position": [2, 0], "components": [{"type": "Collider"}, {"type": "YesNoController", "yes": true}]}]}]},
  {"name": "Quit", "position": [0, 3], "components": [{"type": "Collider"}, {"type": "QuitButton"}]},
  {"name": "Card", "children": [{"name": "Cancel", "position": [4, 3], "components": [{"type": "Collider"}, {"type": "CancelButton"}]}]},
  {"name": "TopCancel", "position": [-4, 3], "components": [{"type": "Collider"}, {"type": "CancelButton"}]},
  {"name": "Popup", "components": [{"type": "TermOfUse"}]},
  {"name": "Send", "position": [0, -3], "components": [{"type": "Collider"}, {"type": "PressButtonInDialogQuit", "mess": "ClosePopup", "OJReceive": "Popup"}]},
  {"name": "SendNobody", "position": [3, -3], "components": [{"type": "Collider"}, {"type": "PressButtonInDialogQuit", "mess": "NoSuchOperation", "OJReceive": "Popup"}]}]})";

TEST(YesNoController, GrowsUnderThePointerAndNoClosesTheDialogTwoLevelsUp) {
  ShellWorld w;
  w.loadText(kButtons);
  w.step();
  // Nothing in this scene stops the game, so the test does. Pointer handling has to work during
  // the stop, as dialogs are used while the game stands still.
  w->holdGameStop("test");
  w.move({-2, 0});
  EXPECT_FLOAT_EQ(w.obj("Dialog/Box/No").localScale().x, 1.2f);
  w.press({-2, 0});
  w.release({-2, 0});
  // The button's parent is "Box" and the parent of that is "Dialog"; the outer one is switched
  // off, which hides the whole dialog.
  EXPECT_FALSE(w.obj("Dialog").activeSelf());
  // The pointer is still over the button when the dialog closes, so the scale has to be reset here
  // or the button would be oversized when shown again.
  EXPECT_EQ(w.obj("Dialog/Box/No").localScale().x, 1.0f);
  EXPECT_TRUE(stopped(w));  // the no button does not resume the game
  EXPECT_EQ(w.device.quitCount, 0);
}

TEST(YesNoController, ReleasedOutsideIsNoClickAndLeavingShrinksIt) {
  ShellWorld w;
  w.loadText(kButtons);
  w.step();
  // A press without an earlier move must also make the button grow.
  w.press({2, 0});
  EXPECT_FLOAT_EQ(w.obj("Dialog/Box/Yes").localScale().y, 1.2f);
  w.move({0, 1});
  w.release({0, 1});
  EXPECT_EQ(w.device.quitCount, 0);
  EXPECT_EQ(w.obj("Dialog/Box/Yes").localScale().y, 1.0f);
  // A complete tap on the same button does quit, so the 0 above came from where the pointer was
  // released.
  w.tap({2, 0});
  EXPECT_EQ(w.device.quitCount, 1);
}

TEST(DialogButtons, QuitCancelAndMessageButtonsActWhenPressed) {
  ShellWorld w;
  w.loadText(kButtons);
  w.step();
  w.press({0, 3});
  // The device only counts the quit and the world keeps running, so the remaining buttons can be
  // tried in the same scene.
  EXPECT_EQ(w.device.quitCount, 1);
  w.press({4, 3});
  EXPECT_TRUE(w.logged("AAAAAAAAACard"));
  // Removal is completed by the step, so the lookup for "Card" has to come after it.
  w.step();
  EXPECT_EQ(w.tryObj("Card"), nullptr);
  // Cleared so that the exact comparison below sees only what the next press logs.
  w.clearLog();
  w.press({-4, 3});  // at the top of the scene: nothing to remove
  EXPECT_NE(w.tryObj("TopCancel"), nullptr);
  EXPECT_EQ(w.log(), (std::vector<std::string>{
                         R"(engine: CancelButton on "TopCancel" (pressed): missing reference "parent")"}));
  w.clearLog();
  w.press({3, -3});  // no receiver of that name: nothing happens, nothing is logged
  EXPECT_TRUE(w.log().empty()) << ::testing::PrintToString(w.log());
  EXPECT_TRUE(w.obj("Popup").activeSelf());
  // Sends "ClosePopup" to "Popup", where TermOfUse answers it by hiding its object.
  w.press({0, -3});
  EXPECT_FALSE(w.obj("Popup").activeSelf());
}

// ---- ShowFullBanner ----

TEST(ShowFullBanner, PutsItsPictureOnLayer5AndNextScreenLeavesWithoutIt) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Manager", "components": [{"type": "GameManager"}]},
    {"name": "Picture", "components": [{"type": "Sprite", "image": "art/shell/end-bg.svg"}]},
    {"name": "Full", "components": [{"type": "ShowFullBanner", "gameObj": "Picture"}]}]})");
  w.step();
  EXPECT_EQ(w.get<engine::SpriteDrawing>("Picture").layer, "Layer5");
  w->sendMessage(w.obj("Full"), "showFull");
  // The empty check comes first because back() on an empty vector is undefined.
  EXPECT_TRUE(w.log().empty() || w.log().back().find("ShowFullBanner") == std::string::npos);
  // The target name is class-wide, so it is set on the class values and not on the component in
  // the scene.
  w->classValues().of<game::ShowFullBanner>().name = "Ending";
  w->sendMessage(w.obj("Full"), "nextScreen");
  // nextScreen only marks the picture for removal; the scene change follows in the step below.
  EXPECT_TRUE(w.obj("Picture").removalPending());
  w.step();
  EXPECT_EQ(w.scenesLoaded.back(), "Ending");
}

TEST(ShowFullBanner, ShowFullNeedsAGameManager) {
  ShellWorld w;
  w.loadText(R"({"objects": [
    {"name": "Picture", "components": [{"type": "Sprite", "image": "art/shell/end-bg.svg"}]},
    {"name": "Full", "components": [{"type": "ShowFullBanner", "gameObj": "Picture"}]}]})");
  w.step();
  w->sendMessage(w.obj("Full"), "showFull");
  EXPECT_TRUE(w.logged(R"(engine: ShowFullBanner on "Full" (showFull): missing reference "gm")"))
      << ::testing::PrintToString(w.log());
  // nextScreen does not need the GameManager, so it still works after showFull has failed.
  w->sendMessage(w.obj("Full"), "nextScreen");  // nothing stored: home
  w.step();
  EXPECT_EQ(w.scenesLoaded.back(), "Home");
}

}  // namespace
