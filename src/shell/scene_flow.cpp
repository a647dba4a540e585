/*
 * Start-up checks and scene switches, each run from an engine callback or a scene message. The
 * stored settings decide what a scene begins with: CheckRun picks the visible object from them,
 * GameManager copies the chosen toy, and WaitingControl updates them before its timed switch.
 * Direct switches hand a scene name straight to the world. The way through the loading screen
 * instead leaves its destination in the class-wide LoadingTarget first, because the button's own
 * fields belong to the scene being left.
 */
#include "shell/scene_flow.h"

#include "engine/log.h"
#include "engine/settings_store.h"
#include "shared/scene_names.h"
#include "shell/loading_target.h"

namespace game {

// ---- CheckRun ----

void CheckRun::describe(engine::Describe<CheckRun>& d) {
  // Uses the same predicate as onFirstFrame, so the declared start visibility and the actual one
  // cannot drift apart.
  d.field("intro", &CheckRun::intro, engine::shownAtStartWhen(&CheckRun::firstStart));
}

// A missing setting reads as 0 and so counts as a first start; any other stored number counts as
// accepted.
bool CheckRun::firstStart(const engine::SettingsStore& settings) { return settings.getInt("CheckTermsOfUse", 0) == 0; }

// Exactly one branch hides something: on a first start this object goes and the intro comes, later
// only the intro is hidden and this object keeps its active state.
void CheckRun::onFirstFrame() {
  if (firstStart(world().settings())) {
    self().setActive(false);
    intro->setActive(true);
  } else {
    intro->setActive(false);
  }
}

// ---- intro ----

void intro::describe(engine::Describe<intro>&) {}

void intro::onFirstFrame() { self().get<engine::SoundSource>("sound source")->playDelayed(1.5f); }

// ---- GameManager ----

void GameManager::describe(engine::Describe<GameManager>& d) {
  d.field("toySelected", &GameManager::toySelected);
  d.field("mainToy", &GameManager::mainToy);
  d.field("WinnerEffect", &GameManager::WinnerEffect);
  d.field("HomeDialog", &GameManager::HomeDialog);
  d.field("QuitDialog", &GameManager::QuitDialog);
  d.op("showHomeDialog", &GameManager::showHomeDialog);
  d.op("showQuitDialog", &GameManager::showQuitDialog);
  d.op("ShowBanner", &GameManager::ShowBanner);
  d.op("HideBanner", &GameManager::HideBanner);
  d.op("ShowInterStitial", &GameManager::ShowInterStitial);
  d.switchesTo(scenes::kLoading, "loadScreen");  // only where other code calls loadScreen
  d.classValue("nextLevelname", &ClassWide::nextLevelname);
}

// Overwrites whatever the scene set in the field; "toy 1" stands in while nothing is stored.
void GameManager::onFirstFrame() { toySelected = world().settings().getText("toySelected", "toy 1"); }

// Static, so it needs no GameManager in the current scene. It leaves LoadingTarget untouched,
// unlike nextScene::next.
void GameManager::loadScreen(engine::World& world, const std::string& Name) {
  world.classValues().of<GameManager>().nextLevelname = Name;
  world.switchScene(scenes::kLoading);
}

// ---- WaitingControl ----

void WaitingControl::describe(engine::Describe<WaitingControl>& d) {
  d.field("time", &WaitingControl::time);
  d.field("nameScene", &WaitingControl::nameScene, engine::namesScene);
  d.op("NextScene", &WaitingControl::NextScene);
}

// Only a level of exactly 2 moves on, to 3; a missing level reads as 1 and is not written. Both
// settings are written before the timer starts, so they hold even if the wait is cut short.
void WaitingControl::onFirstFrame() {
  auto& settings = world().settings();
  if (settings.getInt("Level", 1) == 2) settings.setInt("Level", 3);
  settings.setInt("Scene", 3);
  after(time, "NextScene", [this] { NextScene(); });
}

void WaitingControl::NextScene() { world().switchScene(nameScene); }

// ---- next ----

void next::describe(engine::Describe<next>& d) { d.field("screenName", &next::screenName, engine::namesScene); }

void next::onPressed() {
  engine::logLine("Next button:  " + screenName);
  world().switchScene(screenName);
}

// ---- nextScene ----

void nextScene::describe(engine::Describe<nextScene>& d) {
  d.field("nameLever", &nextScene::nameLever,
          engine::namesSceneThrough(scenes::kLoadingScreen, &nextScene::isSpecialNext));
  d.field("soundOnClick", &nextScene::soundOnClick);
  d.field("autoPlay", &nextScene::autoPlay);
  d.field("gameObj", &nextScene::removedOnLeaving);
  d.field("isSpecialNext", &nextScene::isSpecialNext);
  d.op("next", &nextScene::next);
  d.switchesTo(scenes::kLoadingScreen);
  // The loading-screen target (LoadingTarget) is declared by Loading, shown as Loading.name.
}

void nextScene::next() {
  if (isSpecialNext) {
    // Must precede the switch. This path ignores autoPlay, plays no sound and removes nothing; an
    // empty nameLever is passed on as it is.
    world().classValues().of<LoadingTarget>().name = nameLever;
    world().switchScene(scenes::kLoadingScreen);
    return;
  }
  // The direct path needs both a name and autoPlay; otherwise the press has no effect at all, not
  // even the sound.
  if (!nameLever || !autoPlay) return;
  if (!soundOnClick.empty()) world().playClipAt(soundOnClick, self().position());
  removedOnLeaving->remove();
  world().switchScene(*nameLever);
}

// ---- DontDestroyObject ----

void DontDestroyObject::describe(engine::Describe<DontDestroyObject>&) {}

void DontDestroyObject::onCreated() { world().keepAcrossScenes(self()); }

// ---- BackToExit ----

void BackToExit::describe(engine::Describe<BackToExit>& d) { d.state("_gm", &BackToExit::gameManager); }

void BackToExit::onFirstFrame() { gameManager = world().findByType<GameManager>("_gm"); }

}  // namespace game
