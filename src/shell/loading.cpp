/*
 * Holds the player on a waiting screen, tries to show an interstitial, and moves on to the scene
 * stored in LoadingTarget. Loading::onFirstFrame copies the times and the case from the remote
 * policy, corrects them, and starts one of three flows: ad first and then a count, a count that
 * keeps trying for an ad, or one try and straight on. LoadingBar follows the corrected loadTime of
 * the scene's Loading. ShowFullBanner is independent of both and keeps its own target name.
 */
#include "shell/loading.h"

#include <algorithm>

#include "ads/my_ads_manager.h"
#include "engine/deployment.h"
#include "engine/log.h"
#include "promo/load_remote_policy.h"
#include "shared/scene_names.h"
#include "shell/loading_target.h"

namespace game {

namespace {
constexpr int kDefaultLoadTime = 5;
constexpr int kDefaultShowTime = 2;
/// The longest wait a remote loadTime may ask for, unless the deployment sets
/// "maxLoadingSeconds": a value from a server must never keep the player on this screen.
constexpr int kMaxLoadingSeconds = 30;

int maxLoadingSeconds(const engine::Deployment& d) {
  const long long bound = d.integer("maxLoadingSeconds", kMaxLoadingSeconds);
  // Tested as long long before the cast, so an oversized setting cannot wrap into the range; 0 and
  // 3601 both fall back to 30.
  if (bound >= 1 && bound <= 3600) return static_cast<int>(bound);
  engine::logEngine("settings: maxLoadingSeconds must be a whole number from 1 to 3600; " +
                    std::to_string(kMaxLoadingSeconds) + " is used");
  return kMaxLoadingSeconds;
}
}  // namespace

// ---- Loading ----

void Loading::describe(engine::Describe<Loading>& d) {
  d.field("loadTime", &Loading::loadTime);
  d.field("showTime", &Loading::showTime);
  d.field("caseToUse", &Loading::caseToUse);
  d.state("timeSpend", &Loading::ticks);
  d.state("canvasPause", &Loading::overlay);
  d.op("loadingCase", &Loading::countTick);
  d.op("startCaseone", &Loading::startCount);
  d.op("docase1", &Loading::adThenCount);
  d.op("docase2", &Loading::countTryingAd);
  d.op("docase3", &Loading::adAndMoveOn);
  d.op("ShowInterStitial", &Loading::ShowInterStitial);
  d.op("doLoadingCount", &Loading::countTickTryingAd);
  d.op("Next", &Loading::Next);
  d.switchesToValueOf("Loading.name");
  d.switchesTo(scenes::kHome);  // with no target stored
  d.classValue("name", &LoadingTarget::name);
}

engine::Animator& Loading::imageLoadAnimator() {
  return *world().find("ImageLoad")->getInSelfOrChildren<engine::Animator>("ImageLoad's animator");
}

void Loading::runAnimation(float speed) {
  engine::Animator& a = imageLoadAnimator();
  // Callers divide by loadTime before calling, so zero and negative times are caught here once for
  // both of them.
  if (loadTime <= 0) return;  // no finite forward speed: the picture stays still
  a.speed = speed;
  a.enabled = true;
}

void Loading::onFirstFrame() {
  MyAdsManager::HideBanner(world());
  loadTime = world().find("LoadAdsApp")->get<LoadRemotePolicy>()->loadTime;
  showTime = world().find("LoadAdsApp")->get<LoadRemotePolicy>()->showTime;
  caseToUse = world().find("LoadAdsApp")->get<LoadRemotePolicy>()->caseToUse;
  // The picture stands still until runAnimation enables it; in case 3 that never happens.
  imageLoadAnimator().enabled = false;
  // An unknown case discards the policy's times as well: case 7 becomes case 2 with 5 and 2
  // seconds.
  if (caseToUse < 1 || caseToUse > 3) {
    engine::logLine("Loading: caseToUse " + std::to_string(caseToUse) + " is not 1, 2 or 3; case 2 runs with loadTime " +
                    std::to_string(kDefaultLoadTime) + " and showTime " + std::to_string(kDefaultShowTime));
    caseToUse = 2;
    loadTime = kDefaultLoadTime;
    showTime = kDefaultShowTime;
  }
  // Placed after the fallback so that it limits the default too: with a bound of 3, the default of
  // 5 becomes 3.
  if (const int bound = maxLoadingSeconds(world().deployment()); loadTime > bound) {
    engine::logLine("Loading: loadTime " + std::to_string(loadTime) + " is over the bound of " + std::to_string(bound) +
                    " seconds; the screen waits " + std::to_string(bound));
    loadTime = bound;
  }
  switch (caseToUse) {
    case 1:
      ticks = 0;
      adThenCount();
      break;
    case 2:
      // countTryingAd ticks once immediately, so starting at -1 makes that tick read 0 and later
      // ticks equal the seconds waited. Case 1 has no immediate tick and starts at 0.
      ticks = -1;
      countTryingAd();
      break;
    default:
      ticks = -1;
      adAndMoveOn();
      break;
  }
}

void Loading::adThenCount() {
  // Kept in a member because startCount shows it again, possibly half a second later.
  overlay = world().find("Canvas");
  overlay->setActive(false);
  // A reading of 3 still allows an ad; from 4 on the count starts directly.
  if (MyAdsManager::GetNumAdsShow(world()) <= 3) {
    bool loaded = MyAdsManager::InterstitialLoaded(world());
    engine::logLine("MyAdsManager.interstitial.IsLoaded()  " + engine::boolText(loaded));
    if (loaded) {
      // Scheduled before the ad is requested, so the count is already pending whatever that call
      // does.
      after(0.5f, "startCaseone", [this] { startCount(); });
      MyAdsManager::ShowInterStitial(world());
      return;
    }
  }
  startCount();
}

void Loading::startCount() {
  overlay->setActive(true);
  // A longer wait gives a slower picture: loadTime 5 gives 0.4 and 10 gives 0.2, so a clip lasting
  // two seconds at speed 1 would end with the count.
  float speed = 2.0f / static_cast<float>(loadTime);
  engine::logLine("animationShow " + engine::floatText(speed));
  runAnimation(speed);
  every(1, 1, "loadingCase", [this] { countTick(); });
}

void Loading::countTick() {
  ++ticks;
  engine::logLine("timer " + std::to_string(ticks));
  if (ticks >= loadTime) {
    // Cancelled before moving on, so no later tick asks for the switch again.
    cancelTimedCalls();
    Next();
  }
}

void Loading::countTryingAd() {
  runAnimation(2.0f / static_cast<float>(loadTime));
  countTickTryingAd();
  if (loadTime != 0) {
    every(1, 1, "doLoadingCount", [this] { countTickTryingAd(); });
    return;
  }
  if (MyAdsManager::GetNumAdsShow(world()) > 3 || !MyAdsManager::InterstitialLoaded(world())) {
    Next();
  } else {
    cancelTimedCalls();
    MyAdsManager::ShowInterStitial(world());
  }
}

void Loading::countTickTryingAd() {
  ++ticks;
  if (ticks >= loadTime) {
    engine::logLine("Done Loading");
    cancelTimedCalls();
    Next();
  }
  // Tried on each tick from showTime on: with showTime 2 and loadTime 5, ticks 2, 3 and 4 can end
  // the wait early if the gate opens.
  if (ticks >= showTime) ShowInterStitial();
}

void Loading::ShowInterStitial() {
  if (!MyAdsManager::InterstitialGate(world())) return;
  // The count is stopped and the switch requested before the ad, so leaving does not depend on how
  // the ad call ends.
  cancelTimedCalls();
  Next();
  MyAdsManager::ShowInterStitial(world());
}

void Loading::adAndMoveOn() {
  world().find("Canvas")->setActive(false);
  if (MyAdsManager::InterstitialGate(world())) MyAdsManager::ShowInterStitial(world());
  // Runs whether or not the gate let an ad through, so this case has no wait of its own.
  Next();
}

void Loading::Next() {
  const std::optional<std::string>& target = world().classValues().of<LoadingTarget>().name;
  if (!target) {
    engine::logLine("Loading: no target scene was stored; moving on to \"Home\"");
    world().switchScene(scenes::kHome);
    return;
  }
  world().switchScene(*target);
}

// ---- LoadingBar ----

void LoadingBar::describe(engine::Describe<LoadingBar>& d) {
  d.field("fill", &LoadingBar::fill);
  d.state("elapsed", &LoadingBar::elapsed);
}

void LoadingBar::onFirstFrame() {
  // The uncut sprite is kept because onFrame narrows a fresh copy each time; cutting the shown one
  // again would shrink it cumulatively.
  full_ = fill->sprite;
  fill->enabled = false;
}

void LoadingBar::onFrame() {
  elapsed += world().deltaTime();
  // Looked up every frame, so a loadTime corrected after this bar's first frame still counts.
  // Without a Loading, or with a time of 0 or less, the bar fills in one second.
  Loading* loading = world().findByType<Loading>().get();
  float wait = loading && loading->loadTime > 0 ? static_cast<float>(loading->loadTime) : 1.0f;
  float part = std::clamp(elapsed / wait, 0.0f, 1.0f);
  engine::Sprite shown = full_;
  // A region 200 wide after 2.5 of 5 seconds is cut to 100; the clamp keeps it at 200 once the
  // wait is over.
  shown.region.w = static_cast<int>(static_cast<float>(full_.region.w) * part);
  fill->sprite = shown;
  // Hidden while the width rounds down to 0, so an empty region is not drawn.
  fill->enabled = shown.region.w > 0;
}

// ---- ShowFullBanner ----

void ShowFullBanner::describe(engine::Describe<ShowFullBanner>& d) {
  d.state("gm", &ShowFullBanner::gameManager);
  d.field("gameObj", &ShowFullBanner::picture);
  d.op("showFull", &ShowFullBanner::showFull);
  d.op("nextScreen", &ShowFullBanner::nextScreen);
  d.switchesToValueOf("ShowFullBanner.name");
  d.switchesTo(scenes::kHome, "nextScreen");  // with no name stored
  d.classValue("name", &ClassWide::name);
}

void ShowFullBanner::onFirstFrame() {
  gameManager = world().findByType<GameManager>("gm");
  picture->get<engine::SpriteDrawing>("gameObj's sprite drawing")->layer = "Layer5";
}

void ShowFullBanner::showFull() { gameManager.require(); }

void ShowFullBanner::nextScreen() {
  picture->remove();
  // Reads the name held for ShowFullBanner, not the LoadingTarget that Loading::Next uses.
  world().switchScene(world().classValues().of<ShowFullBanner>().name.value_or(scenes::kHome));
}

}  // namespace game
