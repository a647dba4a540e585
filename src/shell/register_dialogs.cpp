// The behaviour types of this part of the folder, one line each.
#include "shell/register.h"

#include "shell/change_screen.h"
#include "shell/dialogs.h"
#include "shell/loading.h"
#include "shell/parental_gate.h"
#include "shell/popup.h"
#include "shell/quit_dialog.h"

namespace game {

void registerShellDialogs(engine::Registry& r) {
  r.add<Loading>();
  r.add<LoadingBar>();
  r.add<ShowFullBanner>();
  r.add<FullScreen>();
  r.add<StartDialog>();
  r.add<YesNoController>();
  r.add<QuitButton>();
  r.add<CancelButton>();
  r.add<PressButtonInDialogQuit>();
  r.add<DialogQuit>();
  r.add<AppInAppAdsZoneB>();
  r.add<MoreGame>();
  r.add<ChangeScreen>();
  r.add<ParentalGate>();
  r.add<Popup>();
}

}  // namespace game
