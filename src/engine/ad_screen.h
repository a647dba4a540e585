#pragma once
// A platform's ads as a run's frames see them: the provider the game asks for its banner and
// interstitials (ads.h), the ads' time, the input they take while they cover the game, and
// what the game draws of them over its own picture. A platform makes it (app::Platform);
// the frames reach the ads through this view only.
//
// Frame thread only, except where ads.h says otherwise of the provider.
#include "engine/ads.h"
#include "engine/draw_list.h"
#include "engine/input_events.h"

namespace engine {

class AdScreen {
 public:
  virtual ~AdScreen() = default;

  /// What the game asks for its ads (World's services).
  virtual AdProvider& provider() = 0;
  /// Time passes for the ads, once a frame before the game's steps: `seconds` of it.
  virtual void advance(double seconds) = 0;
  /// Whether an interstitial covers the whole window now: the game takes no input and runs
  /// no step until it closes.
  virtual bool covering() const = 0;
  /// The view the ads cover (engine/view_fit.h): its size in pixels, input positions counted
  /// in them from its upper left corner, and its pixels per density-independent pixel.
  virtual void setView(int width, int height, float pixelsPerDp) = 0;
  /// Input while covering() (in the view's pixels): what closes the interstitial closes it,
  /// anything else is dropped.
  virtual void takeInput(const InputEvent& e) = 0;
  /// Appends what shows of the ads over the game to the frame's list, in the world camera's
  /// coordinates, for a window `windowWidth` x `windowHeight` pixels large.
  virtual void drawOver(DrawList& list, int windowWidth, int windowHeight) const = 0;
  /// No notification reaches the game after this returns (run before the world goes).
  virtual void stop() = 0;
};

}  // namespace engine
