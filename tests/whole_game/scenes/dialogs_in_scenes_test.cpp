// The quit dialog over the scenes as shipped: nothing of the scene shows through it, and
// closing it gives back the game as it was when it opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

/// What the frame shows, back to front: a picture by its file name, a text by its text.
std::vector<std::string> shown(HeadlessWorld& w) {
  engine::DrawList list;
  w->drawList(list);
  std::vector<std::string> out;
  for (auto& it : list.items) {
    if (it.kind == engine::DrawItem::Kind::Text) {
      out.push_back(it.text.text);
    } else {
      const std::string& p = it.sprite.image.path;
      out.push_back(p.substr(p.rfind('/') + 1));
    }
  }
  return out;
}

/// Every one of `scene` is drawn before (under) the quit dialog's dim backdrop, the last
/// backdrop of the frame.
void expectUnderTheQuitDialog(HeadlessWorld& w, const std::vector<std::string>& scene) {
  const auto items = shown(w);
  const auto dim = std::find(items.rbegin(), items.rend(), "bg-sky.svg");
  ASSERT_NE(dim, items.rend());
  const auto dimAt = items.rend() - dim - 1;
  ASSERT_NE(std::find(items.begin() + dimAt, items.end(), "Leave the game?"), items.end());
  for (const std::string& s : scene) {
    const auto at = std::find(items.begin(), items.end(), s);
    ASSERT_NE(at, items.end()) << s;
    EXPECT_LT(at - items.begin(), dimAt) << s << " is drawn through the quit dialog";
  }
}

engine::Vec2 at(HeadlessWorld& w, const std::string& path) {
  engine::Vec3 p = w.obj(path).position();
  return {p.x, p.y};
}

}  // namespace

TEST(QuitDialogInScenes, ClosingItLeavesReadyToPlayStoppedUntilItsOwnTap) {
  struct Case {
    const char* name;
    void (*close)(HeadlessWorld&);
  };
  const Case cases[] = {
      {"stay", [](HeadlessWorld& w) { w.tap(at(w, "DialogQuit/StaySmall")); }},
      {"back key", [](HeadlessWorld& w) { w.back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w;
    w.loadScene("HomeLoading");
    w.step(10);
    ASSERT_EQ(w->timeScale(), 0) << "the start dialog stops the game";
    w.back();
    ASSERT_TRUE(w.obj("DialogQuit").activeSelf());
    expectUnderTheQuitDialog(w, {"Ready to play?", "button-play.svg", "sound-on.svg"});
    c.close(w);
    ASSERT_FALSE(w.obj("DialogQuit").activeSelf());
    w.step(300);
    EXPECT_EQ(w->sceneName(), "HomeLoading");
    EXPECT_TRUE(w.obj("ReadyDialog").activeSelf());
    EXPECT_EQ(w->timeScale(), 0);
    EXPECT_TRUE(w->soundPaused());
    // The child's own tap on the play button still leads on.
    w.tap(at(w, "ReadyDialog/Buttons/Go"));
    EXPECT_EQ(w->timeScale(), 1);
    w.step(80);
    EXPECT_EQ(w->sceneName(), "Home");
  }
}

// The back key in the very first frame, before the start dialog has stopped the game: the
// quit dialog opens over a running scene, and the start dialog stops it under the dialog.
// Closing the quit dialog leaves the start dialog's stop standing.
TEST(QuitDialogInScenes, OpenedBeforeTheStartDialogStoppedTheGameClosingItStillLeavesItStopped) {
  HeadlessWorld w;
  w.loadScene("HomeLoading");
  w.back();
  ASSERT_TRUE(w.obj("DialogQuit").activeSelf());
  w.step(2);
  w.tap(at(w, "DialogQuit/StaySmall"));
  ASSERT_FALSE(w.obj("DialogQuit").activeSelf());
  w.step(200);
  EXPECT_EQ(w->sceneName(), "HomeLoading") << "the scene moved on under \"Ready to play?\"";
  EXPECT_TRUE(w.obj("ReadyDialog").activeSelf());
  EXPECT_EQ(w->timeScale(), 0);
  EXPECT_TRUE(w->soundPaused());
}

TEST(QuitDialogInScenes, ClosingItOverARunningSceneResumesIt) {
  HeadlessWorld w;
  w.loadScene("Intro");
  w.step(10);
  w.back();
  EXPECT_EQ(w->timeScale(), 0);
  w.tap(at(w, "DialogQuit/StaySmall"));
  EXPECT_EQ(w->timeScale(), 1);
  EXPECT_FALSE(w->soundPaused());
}

TEST(QuitDialogInScenes, ScreenTextsLieUnderIt) {
  HeadlessWorld w;
  w.loadScene("Intro");
  w.step(10);
  w.back();  // also shows the intro's skip hint
  w.step();
  expectUnderTheQuitDialog(w, {"Good morning! Time for laundry day!", "The day starts in a moment..."});
}

TEST(QuitDialogInScenes, NoHomePictureLeavesTheGameAndLeavingAsksFirst) {
  std::vector<std::pair<std::string, std::string>> homeButtons;  // scene, object
  {
    HeadlessWorld w;
    for (const std::string& scene : w.content->sceneNames()) {
      w.loadScene(scene);
      w.step(2);
      for (engine::Object* o : w->activeObjects())
        if (auto* d = o->find<engine::SpriteDrawing>(); d && d->sprite.path == "art/common/button-home.svg")
          homeButtons.push_back({scene, o->path()});
    }
  }
  ASSERT_GE(homeButtons.size(), 2u);
  for (const auto& [scene, path] : homeButtons) {
    SCOPED_TRACE(scene + ": " + path);
    HeadlessWorld w;
    w.loadScene(scene);
    w.step(2);
    w.tap(at(w, path));
    w.step();
    EXPECT_EQ(w.device.quitCount, 0);
  }
  // "Ready to play?" offers its way out as a door: the quit dialog asks before anything goes.
  HeadlessWorld w;
  w.loadScene("HomeLoading");
  w.step(2);
  w.tap(at(w, "ReadyDialog/Buttons/Leave"));
  EXPECT_EQ(w.device.quitCount, 0);
  EXPECT_TRUE(w.obj("DialogQuit").activeSelf());
  w.tap(at(w, "DialogQuit/LeaveSmall"));
  EXPECT_EQ(w.device.quitCount, 1);
}
