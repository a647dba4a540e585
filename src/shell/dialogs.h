#pragma once
// The back key, the game stop around dialogs, and the small buttons used inside dialogs.
#include <string>

#include "engine/world.h"

namespace game {

using engine::Object;
using engine::Ref;

class AppInAppAdsZoneB;

/// On every scene's "Main Camera": fixes the picture shape at 5:3, makes world objects in
/// front of interface controls take the pointer, shows or hides the banner for the scene,
/// and handles the back key: it closes the terms popup "TermOfUse2", else "TermOfUse1", else
/// hides "xmlTems", else closes the quit dialog where it lies uppermost, else closes the
/// uppermost open Popup (popup.h), else opens the scene's quit dialog. So the quit dialog
/// never opens over an open popup.
class FullScreen : public engine::Behaviour {
  LD_BEHAVIOUR(FullScreen)
 public:
  Ref<Object> quitDialog;
  /// Every hit-tester of the scene, found before the first frame.
  engine::RefList<engine::HitTester> hitTesters;
  /// This scene shows the banner (cleared by an end-mode ChangeScreen).
  bool EnableBanner = false;
  Ref<AppInAppAdsZoneB> zoneBTile;

  void onFirstFrame() override;
  void onFrame() override;
  /// Open: hold the game stop for the quit dialog, hide the banner (scenes with
  /// EnableBanner), activate the dialog. Closed: the reverse; the game runs again only if
  /// nothing else holds it stopped (a start dialog's stop outlives the quit dialog).
  void showQuitDialog();

 private:
  /// ClosePopup on the object's TermOfUse; an object without one ends the press.
  void closeTermsPopup(Object& popup);
};

/// A dialog that stops the game while it is shown. `gameStopped` (class-wide) marks that some
/// StartDialog has stopped the game and not yet been closed. All start dialogs hold the stop
/// under one name, as `gameStopped` is one flag: closing either of two open ones releases it, and
/// the one still open holds it again in its next frame.
class StartDialog : public engine::Behaviour {
  LD_BEHAVIOUR(StartDialog)
 public:
  static constexpr const char* kStopHolder = "start dialog";
  Ref<Object> sub, yes, no;
  struct ClassWide {
    bool gameStopped = false;
  };
  bool checkbanner = false;
  Ref<Object> checkShow;

  void onFrame() override;
  void onDeactivated() override;
  void EnableBox() {}
};

/// Yes/no buttons of a dialog that grow to 1.2 under the pointer. Yes quits the app; no
/// closes the dialog (the object two levels up), without resuming the game.
class YesNoController : public engine::Behaviour {
  LD_BEHAVIOUR(YesNoController)
 public:
  bool yes = false;

  void onPointerEnter() override;
  void onPointerLeave() override;
  void onClicked() override;
  void Yes();
  void No();
};

/// Quits the app when pressed.
class QuitButton : public engine::Behaviour {
  LD_BEHAVIOUR(QuitButton)
 public:
  void onPressed() override;
};

/// When pressed: logs "AAAAAAAAA" + its parent's name and removes the parent (with itself).
class CancelButton : public engine::Behaviour {
  LD_BEHAVIOUR(CancelButton)
 public:
  void onPressed() override;
};

/// When pressed: sends the message `message` to `receiver` (no receiver required).
class PressButtonInDialogQuit : public engine::Behaviour {
  LD_BEHAVIOUR(PressButtonInDialogQuit)
 public:
  std::string message;
  Ref<Object> receiver;
  void onPressed() override;
};

}  // namespace game
