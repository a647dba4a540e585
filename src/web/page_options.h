#pragma once
// The options of a run in a page, read from the page's address:
//   ?autoplay=1           the bot plays the whole day (the scene trail goes to the console)
//   &until=SCENE          with autoplay: the run ends once SCENE has loaded
//   &finger=1             with autoplay: the bot hands each step of its gestures to the page's
//                         test, which makes it with a real touch (FrameDriver::handOutGestures)
//   &scene=SCENE          start there, as --scene does
//   &seed=N               the randomness's seed (else from the clock)
//   &steps=N              N game steps each animation frame (faster than the player's time,
//                         for tests); without it the steps follow the clock, 60 per second
//   &verbose=1            every log line on the console
//   &cost=A,B&samples=N   measures the frame cost of the scenes A, B (see frame_cost.h)
// The content is the page's package under /content; deployment settings that the page
// fetched from its server are in /deployment.json and override the content's.
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

struct PageOptions {
  Options options;
  int stepsPerFrame = 0;  ///< 0: follow the clock
  bool fingerBot = false;  ///< the bot's gestures are made by a finger outside
  std::vector<std::string> costPlans;
  int costSamples = 5;
};

PageOptions pageOptions();

}  // namespace app
