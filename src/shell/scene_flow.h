#pragma once
// Start-up and the ways from one scene to the next: the start-up check, the intro sound, the
// per-scene game manager, the timed switch, the two navigation buttons, the persistence
// marker and the back-to-exit stub.
#include <optional>
#include <string>

#include "engine/world.h"

namespace game {

using engine::Behaviour;
using engine::Clip;
using engine::Object;
using engine::Ref;

/// Shows the first-start object or its own object, by the stored "CheckTermsOfUse".
class CheckRun : public Behaviour {
  LD_BEHAVIOUR(CheckRun)
 public:
  Ref<Object> intro;
  void onFirstFrame() override;
  /// The terms have not been accepted yet: the intro is shown instead of the title.
  static bool firstStart(const engine::SettingsStore& settings);
};

/// Starts the sound source on its own object 1.5 seconds after its first frame.
class intro : public Behaviour {
  LD_BEHAVIOUR(intro)
 public:
  void onFirstFrame() override;
};

/// One per scene that needs it; other behaviours find it by type.
class GameManager : public Behaviour {
  LD_BEHAVIOUR(GameManager)
 public:
  std::string toySelected;
  Ref<Object> mainToy, WinnerEffect, HomeDialog, QuitDialog;
  struct ClassWide {
    /// Written by loadScreen; read by nothing. No value until first written.
    std::optional<std::string> nextLevelname;
  };

  void onFirstFrame() override;
  /// Stores `Name` in nextLevelname and switches to "Loading". No code of the game calls it.
  static void loadScreen(engine::World& world, const std::string& Name);
  void showHomeDialog() {}
  void showQuitDialog() {}
  void ShowBanner() {}
  void HideBanner() {}
  void ShowInterStitial() {}
};

/// Switches to `nameScene` `time` seconds after its first frame; counts the "Level" setting.
class WaitingControl : public Behaviour {
  LD_BEHAVIOUR(WaitingControl)
 public:
  float time = 0;
  std::string nameScene;
  void onFirstFrame() override;
  void NextScene();
};

/// A direct button: when pressed, logs "Next button:  <screenName>" and switches there.
class next : public Behaviour {
  LD_BEHAVIOUR(next)
 public:
  std::string screenName;
  void onPressed() override;
};

/// The navigation button reached by a message ("next"): through the loading screen when
/// isSpecialNext is set, else directly.
class nextScene : public Behaviour {
  LD_BEHAVIOUR(nextScene)
 public:
  std::optional<std::string> nameLever;
  Clip soundOnClick;
  bool autoPlay = true;
  Ref<Object> removedOnLeaving;  ///< removed as the button leaves directly
  bool isSpecialNext = false;
  void next();
};

/// Its own object, with its children, survives scene changes from its creation on.
class DontDestroyObject : public Behaviour {
  LD_BEHAVIOUR(DontDestroyObject)
 public:
  void onCreated() override;
};

/// Finds the scene's GameManager before its first frame; nothing else.
class BackToExit : public Behaviour {
  LD_BEHAVIOUR(BackToExit)
 public:
  Ref<GameManager> gameManager;
  void onFirstFrame() override;
};

}  // namespace game
