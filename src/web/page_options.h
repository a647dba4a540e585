#pragma once
// The options of a run in a page, read from the page's address:
//   ?autoplay=1           the bot plays the whole day (the scene trail goes to the console)
//   ?autoplay=hints       the hint bot plays it by the next-step hint alone (--autoplay-hints)
//   &until=SCENE          with autoplay: the run ends once SCENE has loaded
//   &finger=1             with autoplay: the bot hands each step of its gestures to the page's
//                         test, which makes it with a real touch (FrameDriver::handOutGestures)
//   &scene=SCENE          start there, as --scene does, once the terms have been accepted
//                         in this browser (before that the page starts as a first start)
//   &seed=N               the randomness's seed (else from the clock)
//   &steps=N              N game steps each animation frame (faster than the player's time,
//                         for tests); without it the steps follow the clock, 60 per second
//   &verbose=1            every log line on the console
//   &cost=A,B&samples=N   measures the frame cost of the scenes A, B (see frame_cost.h): at
//                         most kMostCostPlans scenes (the first ones named), N from 1 to
//                         kMostCostSamples (more asks for the most; default 5)
// The content is the page's package under /content; deployment settings that the page
// fetched from its server are in /deployment.json and override the content's. A file there
// that is not a JSON object of settings is passed over with one line: the content's
// settings hold, as when the server has none.
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/settings_store.h"

namespace app {

/// Every scene of the day once, and then some; each plan is a fresh run of the game.
constexpr int kMostCostPlans = 16;
constexpr int kMostCostSamples = 25;

struct PageOptions {
  Options options;
  int stepsPerFrame = 0;  ///< 0: follow the clock
  bool fingerBot = false;  ///< the bot's gestures are made by a finger outside
  std::vector<std::string> costPlans;
  int costSamples = 5;
};

PageOptions pageOptions();

/// A start scene from the address only once the terms are accepted (the stored
/// "CheckTermsOfUse"): anyone can send a parent a link, and a link must not skip the terms.
/// Before that the scene is dropped with one line and the run starts at the first scene.
void keepTheTermsFirst(Options& options, const engine::SettingsStore& settings);

}  // namespace app
