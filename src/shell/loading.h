#pragma once
// The loading screen of the scene "AdmobLoading": waits while its animation plays, paces the
// interstitial, then moves on to the loading-screen target (LoadingTarget, shown as
// "Loading.name"). And ShowFullBanner, a full-screen picture object.
#include <optional>
#include <string>

#include "engine/world.h"
#include "shell/scene_flow.h"

namespace game {

/// Pacing cases (the remote configuration chooses one):
///   1  advertisement first (if loaded: shown, the count starts 0.5 s later), then a count of
///      loadTime ticks of 1 s with the overlay "Canvas" shown;
///   2  a count of loadTime ticks from -1, the advertisement tried at every tick from
///      showTime on, the first show ending the screen;
///   3  advertisement (if loaded) and move on at once.
/// A caseToUse outside 1..3 runs case 2 with loadTime 5 and showTime 2 (one log line says
/// so). A loadTime above the deployment's "maxLoadingSeconds" (30 when unset) is cut to it,
/// with one log line. A loadTime of 0 or below keeps the animation still (its speed
/// 2 / loadTime would be infinite or negative); the counts end the screen at their first tick.
class Loading : public engine::Behaviour {
  LD_BEHAVIOUR(Loading)
 public:
  int loadTime = 5;   ///< seconds
  int showTime = 2;   ///< seconds
  int caseToUse = 2;
  /// Ticks counted so far (one per second).
  int ticks = -1;

  void onFirstFrame() override;
  /// Case 1's tick: counts one, and moves on once loadTime ticks are counted.
  void countTick();
  /// Case 1 after its advertisement: shows the overlay and ticks once a second.
  void startCount();
  /// Case 1: the advertisement first (when loaded), then the count.
  void adThenCount();
  /// Case 2: the count from -1, trying the advertisement at every tick from showTime on.
  void countTryingAd();
  /// Case 3: the advertisement (when the gate passes), and on at once.
  void adAndMoveOn();
  /// Ends the screen with the interstitial if the gate passes; else nothing.
  void ShowInterStitial();
  /// Case 2's tick.
  void countTickTryingAd();
  /// Switches to the loading-screen target ("Home" when no target was ever written).
  void Next();

 private:
  engine::Animator& imageLoadAnimator();
  /// Sets "ImageLoad"'s speed to `speed` and enables it, unless loadTime is 0 or below.
  void runAnimation(float speed);
  Ref<Object> overlay;  ///< the scene object "Canvas", shown during case 1's count
};

/// The loading screen's progress bar: shows the part of the wait that has passed by cropping
/// `fill`'s picture from its left edge (give the picture its pivot at the left). The wait is
/// the scene's Loading.loadTime in seconds of game time while the bar is active, so the bar
/// stands still while the game is stopped and starts with the count in case one.
class LoadingBar : public engine::Behaviour {
  LD_BEHAVIOUR(LoadingBar)
 public:
  Ref<engine::SpriteDrawing> fill;
  /// Seconds of game time the bar has been active.
  float elapsed = 0;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  engine::Sprite full_;
};

/// A full-screen picture object; content reaches showFull and nextScreen by messages.
class ShowFullBanner : public engine::Behaviour {
  LD_BEHAVIOUR(ShowFullBanner)
 public:
  Ref<GameManager> gameManager;
  struct ClassWide {
    /// The scene nextScreen switches to; nothing in the game writes it ("Home" while unset).
    std::optional<std::string> name;
  };
  Ref<Object> picture;

  void onFirstFrame() override;
  void showFull();
  void nextScreen();
};

}  // namespace game
