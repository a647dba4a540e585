/*
 * Leaves a scene by way of the loading screen: the destination goes into the class-wide
 * LoadingTarget, which Loading::Next reads after the switch. In end mode one press is spent on
 * offering two menus instead, and the press after it takes the leaving path.
 */
#include "shell/change_screen.h"

#include "ads/my_ads_manager.h"
#include "engine/log.h"
#include "services/test_connect.h"
#include "shared/scene_names.h"
#include "shell/dialogs.h"
#include "shell/loading_target.h"

namespace game {

void ChangeScreen::describe(engine::Describe<ChangeScreen>& d) {
  // The scene is handed to the loading screen (at once, or after the end menus).
  d.field("screenName", &ChangeScreen::screenName, engine::namesSceneThrough<ChangeScreen>(scenes::kLoadingScreen));
  d.field("isEnd", &ChangeScreen::isEnd);
  d.field("showEndOnce", &ChangeScreen::showEndOnce);
  d.field("menu1", &ChangeScreen::menu1);
  d.field("menu2", &ChangeScreen::menu2);
  d.state("Connect", &ChangeScreen::probe);
  d.switchesTo(scenes::kLoadingScreen);
}

void ChangeScreen::onPressed() {
  if (!isEnd) {
    world().classValues().of<LoadingTarget>().name = screenName;
    world().switchScene(scenes::kLoadingScreen);
    return;
  }
  // Cleared before the checks below, so a press that finds no connection still uses up the end
  // mode.
  isEnd = false;
  engine::logLine("aaa");
  if (!showEndOnce) return;
  showEndOnce = false;
  probe = world().find("LoadAdsApp")->get<TestConnect>("Connect");
  if (!probe->Connected) return;
  MyAdsManager::HideBanner(world());
  world().find("Main Camera")->get<FullScreen>("Main Camera's FullScreen")->EnableBanner = false;
  menu1->setActive(true);
  menu2->setActive(true);
}

}  // namespace game
