// The loading screen: frame-exact timelines of the three pacing cases at 60 frames per
// second, with and without a loaded interstitial, and the fallbacks for values the remote
// configuration may send that no case covers.
#include <gtest/gtest.h>

#include "ads/my_ads_manager.h"
#include "engine/log.h"
#include "promo/load_remote_policy.h"
#include "shell/loading.h"
#include "shell/loading_target.h"
#include "support/shell_world.h"

using shelltest::ShellWorld;

namespace {

constexpr int kNever = -1;

struct Row {
  const char* name;
  int caseToUse, loadTime, showTime;
  /// Frame of the loading screen before which the interstitial fills (1: loaded when the
  /// screen starts); kNever: never.
  int fillBefore;
  int shownBefore;  ///< numAdsShow when the screen starts
  std::vector<std::string> expected;
  int maxLoadingSeconds = 0;  ///< the deployment's bound; 0: not set
  int frames = 420;           ///< frames watched at most
};

bool interesting(const std::string& l) {
  for (const char* p : {"timer ", "animationShow ", "MyAdsManager.", "Done Loading", "close called", "Loading:",
                        "engine: settings: maxLoadingSeconds"})
    if (l.rfind(p, 0) == 0) return true;
  return false;
}

/// Frame k of the screen is its k-th frame (k = 1 at t = 0; t = (k - 1) / 60 s). Each frame
/// lists its log lines, "show" for an interstitial shown, the overlay and animation when they
/// changed, and "switch" when the target scene was loaded at its end.
std::vector<std::string> runTimeline(const Row& r) {
  // Fills come only when the test asks (fillPendingNow); shown ads close at the next frame.
  ShellWorld w(shelltest::adsOptions(true, 1e9, true, 0));
  if (r.maxLoadingSeconds != 0) w.deployment.set("maxLoadingSeconds", r.maxLoadingSeconds);
  w.loadText(shelltest::serviceScene(true));
  w.step();
  auto& policy = w.get<game::LoadRemotePolicy>("LoadAdsApp");
  policy.caseToUse = r.caseToUse;
  policy.loadTime = r.loadTime;
  policy.showTime = r.showTime;
  game::MyAdsManager::classWide(w.world()).numAdsShow = r.shownBefore;
  w->classValues().of<game::LoadingTarget>().name = "Target";
  w->switchScene("AdmobLoading");
  w.step();
  EXPECT_EQ(w.scenesLoaded.back(), "AdmobLoading");
  w.clearLog();

  std::vector<std::string> out;
  bool canvas = true;
  std::string anim = "1";
  int shows = w.ads->interstitialShows();
  for (int k = 1; k <= r.frames; ++k) {
    if (k == r.fillBefore) w.ads->fillPendingNow();
    w.step();
    std::string f = "f" + std::to_string(k) + " ";
    for (auto& l : w.log())
      if (interesting(l)) out.push_back(f + l);
    w.clearLog();
    if (w.ads->interstitialShows() != shows) {
      shows = w.ads->interstitialShows();
      out.push_back(f + "show");
    }
    if (w.scenesLoaded.back() == "Target") {
      out.push_back(f + "switch");
      break;
    }
    bool c = w.obj("Canvas").activeSelf();
    if (c != canvas) out.push_back(f + (c ? "canvas on" : "canvas off"));
    canvas = c;
    auto& a = w.get<engine::Animator>("ImageLoad");
    std::string s = a.enabled ? engine::floatText(a.speed) : "still";
    if (s != anim) out.push_back(f + "anim " + s);
    anim = s;
  }
  return out;
}

std::vector<std::string> timerTicks(int first, int period, int count, bool endsScreen) {
  std::vector<std::string> v;
  for (int i = 1; i <= count; ++i) v.push_back("f" + std::to_string(first + (i - 1) * period) + " timer " + std::to_string(i));
  if (endsScreen) v.push_back("f" + std::to_string(first + (count - 1) * period) + " switch");
  return v;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char* kUnknownCase7 = "f1 Loading: caseToUse 7 is not 1, 2 or 3; case 2 runs with loadTime 5 and showTime 2";
const char* kUnknownCase0 = "f1 Loading: caseToUse 0 is not 1, 2 or 3; case 2 runs with loadTime 5 and showTime 2";

const char* kCutTo30 = "f1 Loading: loadTime 2147483647 is over the bound of 30 seconds; the screen waits 30";

const std::vector<Row> kRows = {
    // Case one: advertisement first; with one shown the count starts 0.5 s later.
    {"case1_loaded", 1, 5, 2, 1, 0,
     join({"f1 MyAdsManager.interstitial.IsLoaded()  True", "f1 show", "f1 canvas off", "f1 anim still",
           "f2 close called", "f31 animationShow 0.4", "f31 canvas on", "f31 anim 0.4"},
          timerTicks(91, 60, 5, true))},
    {"case1_not_loaded", 1, 5, 2, kNever, 0,
     join({"f1 MyAdsManager.interstitial.IsLoaded()  False", "f1 animationShow 0.4", "f1 anim 0.4"},
          timerTicks(61, 60, 5, true))},
    {"case1_four_shown_skips_the_advert", 1, 5, 2, 1, 4,
     join({"f1 animationShow 0.4", "f1 anim 0.4"}, timerTicks(61, 60, 5, true))},
    {"case1_three_shown_still_shows", 1, 5, 2, 1, 3,
     join({"f1 MyAdsManager.interstitial.IsLoaded()  True", "f1 show", "f1 canvas off", "f1 anim still",
           "f2 close called", "f31 animationShow 0.4", "f31 canvas on", "f31 anim 0.4"},
          timerTicks(91, 60, 5, true))},
    {"case1_load_time_1", 1, 1, 2, kNever, 0,
     {"f1 MyAdsManager.interstitial.IsLoaded()  False", "f1 animationShow 2", "f1 anim 2", "f61 timer 1", "f61 switch"}},
    // Case two: the count from -1; the advertisement from showTime on ends the screen.
    {"case2_loaded_from_start", 2, 5, 2, 1, 0, {"f1 anim 0.4", "f121 show", "f121 switch"}},
    {"case2_loaded_at_t2", 2, 5, 2, 121, 0, {"f1 anim 0.4", "f121 show", "f121 switch"}},
    {"case2_loaded_at_t3_tried_each_tick", 2, 5, 2, 181, 0, {"f1 anim 0.4", "f181 show", "f181 switch"}},
    {"case2_loaded_just_after_a_tick", 2, 5, 2, 122, 0, {"f1 anim 0.4", "f181 show", "f181 switch"}},
    {"case2_never_loaded", 2, 5, 2, kNever, 0, {"f1 anim 0.4", "f301 Done Loading", "f301 switch"}},
    {"case2_four_shown_never_shows", 2, 5, 2, 1, 4, {"f1 anim 0.4", "f301 Done Loading", "f301 switch"}},
    {"case2_show_time_equals_load_time", 2, 5, 5, 1, 0, {"f1 anim 0.4", "f301 Done Loading", "f301 show", "f301 switch"}},
    {"case2_show_time_after_load_time", 2, 5, 6, 1, 0, {"f1 anim 0.4", "f301 Done Loading", "f301 switch"}},
    {"case2_show_time_0_tries_at_once", 2, 5, 0, 1, 0, {"f1 show", "f1 switch"}},
    {"case2_show_time_negative_tries_at_once", 2, 5, -1, 1, 0, {"f1 show", "f1 switch"}},
    // Case three: at once.
    {"case3_loaded", 3, 5, 2, 1, 0, {"f1 show", "f1 switch"}},
    {"case3_not_loaded", 3, 5, 2, kNever, 0, {"f1 switch"}},
    {"case3_four_shown", 3, 5, 2, 1, 4, {"f1 switch"}},
    // Values no case covers: case two with the defaults; a wait of 0 or less ends at the first count.
    {"unknown_case_runs_case2_defaults", 7, 9, 9, 1, 0, {kUnknownCase7, "f1 anim 0.4", "f121 show", "f121 switch"}},
    {"unknown_case_0_not_loaded", 0, 5, 2, kNever, 0, {kUnknownCase0, "f1 anim 0.4", "f301 Done Loading", "f301 switch"}},
    {"case2_load_time_0_not_loaded", 2, 0, 2, kNever, 0, {"f1 Done Loading", "f1 switch"}},
    {"case2_load_time_0_loaded", 2, 0, 2, 1, 0, {"f1 Done Loading", "f1 show", "f1 switch"}},
    {"case2_load_time_negative", 2, -3, 2, kNever, 0, {"f1 Done Loading", "f1 switch"}},
    {"case1_load_time_0_animation_still", 1, 0, 2, kNever, 0,
     {"f1 MyAdsManager.interstitial.IsLoaded()  False", "f1 animationShow inf", "f1 anim still", "f61 timer 1",
      "f61 switch"}},
    {"case1_load_time_negative", 1, -2, 2, 1, 0,
     {"f1 MyAdsManager.interstitial.IsLoaded()  True", "f1 show", "f1 canvas off", "f1 anim still", "f2 close called",
      "f31 animationShow -1", "f31 canvas on", "f91 timer 1", "f91 switch"}},
    // A loading time from the server never keeps the player here: it is cut to the bound.
    {"case1_remote_load_time_huge_is_cut", 1, 2147483647, 2, kNever, 0,
     join({kCutTo30, "f1 MyAdsManager.interstitial.IsLoaded()  False", "f1 animationShow 0.06666667", "f1 anim 0.06666667"},
          timerTicks(61, 60, 30, true)),
     0, 2000},
    {"case2_remote_load_time_huge_is_cut", 2, 2147483647, 2147483647, 1, 0,
     {kCutTo30, "f1 anim 0.06666667", "f1801 Done Loading", "f1801 switch"}, 0, 2000},
    {"case2_deployment_bound", 2, 600, 2, kNever, 0,
     {"f1 Loading: loadTime 600 is over the bound of 3 seconds; the screen waits 3", "f1 anim 0.6666667",
      "f181 Done Loading", "f181 switch"},
     3},
    {"case2_at_the_bound_is_kept", 2, 30, 40, kNever, 0, {"f1 anim 0.06666667", "f1801 Done Loading", "f1801 switch"}, 0,
     2000},
    {"case2_bad_deployment_bound_uses_30", 2, 31, 40, kNever, 0,
     {"f1 engine: settings: maxLoadingSeconds must be a whole number from 1 to 3600; 30 is used",
      "f1 Loading: loadTime 31 is over the bound of 30 seconds; the screen waits 30", "f1 anim 0.06666667",
      "f1801 Done Loading", "f1801 switch"},
     -5, 2000},
};

class LoadingTimeline : public ::testing::TestWithParam<Row> {};

TEST_P(LoadingTimeline, FrameByFrame) {
  const Row& r = GetParam();
  EXPECT_EQ(runTimeline(r), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadingTimeline, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// Case three asks for the switch in the screen's first frame, before any count: with a target
// that cannot be loaded the screen stays and shows what case three left behind.
TEST(Loading, CaseThreeNeverCountsNorAnimates) {
  ShellWorld w(shelltest::adsOptions(false));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  w.get<game::LoadRemotePolicy>("LoadAdsApp").caseToUse = 3;
  w->classValues().of<game::LoadingTarget>().name = "Nowhere";
  w->switchScene("AdmobLoading");
  w.step();
  w.step(400);
  ASSERT_EQ(w.scenesLoaded.back(), "AdmobLoading");
  EXPECT_EQ(w.get<game::Loading>("Loading").ticks, -1);
  EXPECT_FALSE(w.obj("Canvas").activeSelf());
  EXPECT_FALSE(w.get<engine::Animator>("ImageLoad").enabled);
}

TEST(Loading, HidesTheBannerInEveryCase) {
  for (int c : {1, 2, 3}) {
    ShellWorld w(shelltest::adsOptions(true, 0));
    w.loadText(shelltest::serviceScene(true));
    w.step();
    game::MyAdsManager::ShowBanner(w.world());
    w.step();
    ASSERT_TRUE(w.ads->view().bannerVisible);
    w.get<game::LoadRemotePolicy>("LoadAdsApp").caseToUse = c;
    w->classValues().of<game::LoadingTarget>().name = "Target";
    w->switchScene("AdmobLoading");
    w.step(2);
    EXPECT_FALSE(w.ads->view().bannerVisible) << "case " << c;
  }
}

TEST(Loading, WithoutAStoredTargetGoesHome) {
  ShellWorld w(shelltest::adsOptions(false));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  w.get<game::LoadRemotePolicy>("LoadAdsApp").caseToUse = 3;
  w->switchScene("AdmobLoading");
  w.step(2);
  EXPECT_EQ(w.scenesLoaded.back(), "Home");
  EXPECT_TRUE(w.logged("Loading: no target scene was stored; moving on to \"Home\""));
}

TEST(Loading, TwoTripsWithoutANewTargetGoToTheSameScene) {
  ShellWorld w(shelltest::adsOptions(false));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  w.get<game::LoadRemotePolicy>("LoadAdsApp").caseToUse = 3;
  w->classValues().of<game::LoadingTarget>().name = "Next1";
  w->switchScene("AdmobLoading");
  w.step(2);
  w->switchScene("AdmobLoading");
  w.step(2);
  EXPECT_EQ(w.scenesLoaded, (std::vector<std::string>{"Test", "AdmobLoading", "Next1", "AdmobLoading", "Next1"}));
}

// The progress bar fills with the count: half way at half the wait, full at its end.
TEST(Loading, ProgressBarFillsOverTheWait) {
  ShellWorld w(shelltest::adsOptions(false));
  w.loadText(shelltest::serviceScene(true));
  w.step();
  w->classValues().of<game::LoadingTarget>().name = "Target";
  w->switchScene("AdmobLoading");
  w.step();
  auto& fill = w.get<engine::SpriteDrawing>("Canvas/ProgressFill");
  int full = fill.sprite.region.w;
  ASSERT_EQ(full, 700);
  w.step(150);  // 2.5 s of 5
  EXPECT_NEAR(fill.sprite.region.w, full / 2, 2);
  w->holdGameStop("test");
  w.step(60);
  EXPECT_NEAR(fill.sprite.region.w, full / 2, 2);  // stands still while the game is stopped
  w->releaseGameStop("test");
  w.step(150);  // frame 300 of the count: the last one shown before the switch
  EXPECT_EQ(fill.sprite.region.w, full);
  w.step();
  EXPECT_EQ(w.scenesLoaded.back(), "Target");
}

}  // namespace
