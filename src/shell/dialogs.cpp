/*
 * Routes the back key to whatever should close and keeps the game stopped while certain dialogs
 * are open. Stops are held in the world under a holder name, so the quit dialog and the start
 * dialogs release only their own. FullScreen picks one target per back press, while the small
 * buttons act on the device, on their ancestors or by sending a message.
 */
#include "shell/dialogs.h"

#include "ads/my_ads_manager.h"
#include "engine/log.h"
#include "shell/popup.h"
#include "shell/quit_dialog.h"
#include "shell/scene_flow.h"

namespace game {

// ---- FullScreen ----

void FullScreen::describe(engine::Describe<FullScreen>& d) {
  d.field("DialogQuit", &FullScreen::quitDialog);
  d.state("gr", &FullScreen::hitTesters);
  d.field("EnableBanner", &FullScreen::EnableBanner);
  d.field("appads", &FullScreen::zoneBTile);
  d.op("showQuitDialog", &FullScreen::showQuitDialog);
}

void FullScreen::onFirstFrame() {
  world().find("Main Camera")->get<engine::Camera>("Main Camera's camera")->aspect = 1.6666666f;
  // Refilled from the scene as it stands at the first frame; a hit-tester created later is neither
  // listed nor set to block by this loop.
  hitTesters.items().clear();
  for (engine::HitTester* h : world().findAllByType<engine::HitTester>()) {
    hitTesters.items().emplace_back(h->anchor(), hitTesters.label());
    h->blocking = engine::HitTester::All;
  }
  if (EnableBanner)
    MyAdsManager::ShowBanner(world());
  else
    MyAdsManager::HideBanner(world());
}

void FullScreen::closeTermsPopup(Object& popup) {
  if (!popup.componentByType("TermOfUse")) throw engine::MissingReference("TermOfUse on " + popup.name());
  world().sendMessage(popup, "ClosePopup");
}

void FullScreen::onFrame() {
  if (!world().backKeyDown()) return;
  if (auto p = world().find("TermOfUse2")) {
    closeTermsPopup(*p);
  } else if (auto p1 = world().find("TermOfUse1")) {
    closeTermsPopup(*p1);
  } else if (auto x = world().find("xmlTems")) {
    x->setActive(false);
  } else if (quitDialog && Popup::uppermostOnTop(world()) == quitDialog.get()) {
    showQuitDialog();  // the open quit dialog lies uppermost: it closes
  } else if (Popup* popup = Popup::uppermost(world())) {
    popup->Close();  // an open popup closes before the quit dialog may open
  } else if (quitDialog) {
    showQuitDialog();
  }
}

void FullScreen::showQuitDialog() {
  // The dialog's own active state decides the direction, so no separate open flag can drift from
  // what is on screen.
  if (quitDialog->activeInScene()) {
    world().releaseGameStop(game::DialogQuit::kStopHolder);
    // EnableBanner is read at this moment, so once an end-mode ChangeScreen has cleared it,
    // closing the dialog does not bring the banner back.
    if (EnableBanner) MyAdsManager::ShowBanner(world());
    quitDialog->setActive(false);
  } else {
    world().holdGameStop(game::DialogQuit::kStopHolder);
    if (EnableBanner) MyAdsManager::HideBanner(world());
    quitDialog->setActive(true);
  }
}

// ---- StartDialog ----

void StartDialog::describe(engine::Describe<StartDialog>& d) {
  d.field("sub", &StartDialog::sub);
  d.field("yes", &StartDialog::yes);
  d.field("no", &StartDialog::no);
  d.field("checkbanner", &StartDialog::checkbanner);
  d.field("checkShow", &StartDialog::checkShow);
  d.op("EnableBox", &StartDialog::EnableBox);
  d.classValue("check", &ClassWide::gameStopped);
}

void StartDialog::onFrame() {
  bool& gameStopped = world().classValues().of<StartDialog>().gameStopped;
  // The flag is shared by the class, so the first dialog to run its frame takes the hold and the
  // others return here.
  if (gameStopped) return;
  gameStopped = true;
  if (checkbanner) world().findByType<GameManager>("the scene's GameManager").require();
  world().holdGameStop(kStopHolder);
}

void StartDialog::onDeactivated() {
  // Flag and hold are both given up before the GameManager check, so a failed check cannot leave
  // the game stopped.
  world().classValues().of<StartDialog>().gameStopped = false;
  world().releaseGameStop(kStopHolder);
  if (checkbanner && (!checkShow || !checkShow->activeSelf()))
    world().findByType<GameManager>("the scene's GameManager").require();
}

// ---- YesNoController ----

void YesNoController::describe(engine::Describe<YesNoController>& d) {
  d.field("yes", &YesNoController::yes);
  d.op("Yes", &YesNoController::Yes);
  d.op("No", &YesNoController::No);
}

void YesNoController::onPointerEnter() { self().setLocalScale({1.2f, 1.2f, 1}); }

void YesNoController::onPointerLeave() { self().setLocalScale({1, 1, 1}); }

void YesNoController::onClicked() {
  if (yes)
    Yes();
  else
    No();
  // Undoes the hover growth, so a dialog closed by No has its button at normal size when it opens
  // again.
  self().setLocalScale({1, 1, 1});
}

void YesNoController::Yes() { world().device().quit(); }

void YesNoController::No() {
  // The dialog is the button's grandparent; a missing parent and a missing grandparent both end as
  // null here.
  Object* dialog = self().parent() ? self().parent()->parent() : nullptr;
  if (!dialog) throw engine::MissingReference("dialog (the parent of the button's parent)");
  dialog->setActive(false);
}

// ---- QuitButton ----

void QuitButton::describe(engine::Describe<QuitButton>&) {}

void QuitButton::onPressed() { world().device().quit(); }

// ---- CancelButton ----

void CancelButton::describe(engine::Describe<CancelButton>&) {}

void CancelButton::onPressed() {
  Object* parent = self().parent();
  if (!parent) throw engine::MissingReference("parent");
  // The name is read before remove(), which takes this button away together with its parent.
  engine::logLine("AAAAAAAAA" + parent->name());
  parent->remove();
}

// ---- PressButtonInDialogQuit ----

void PressButtonInDialogQuit::describe(engine::Describe<PressButtonInDialogQuit>& d) {
  d.field("mess", &PressButtonInDialogQuit::message, engine::operationOn(&PressButtonInDialogQuit::receiver));
  d.field("OJReceive", &PressButtonInDialogQuit::receiver);
}

void PressButtonInDialogQuit::onPressed() { world().sendMessage(*receiver, message); }

}  // namespace game
