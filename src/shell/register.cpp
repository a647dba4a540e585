// The behaviour types of this folder, one line each.
#include "game/behaviours.h"
#include "shell/scene_flow.h"
#include "shell/switches.h"

namespace game {

void registerShell(engine::Registry& r) {
  registerShellDialogs(r);
  registerShellScreen(r);
  r.add<CheckRun>();
  r.add<intro>();
  r.add<GameManager>();
  r.add<WaitingControl>();
  r.add<next>();
  r.add<nextScene>();
  r.add<DontDestroyObject>();
  r.add<BackToExit>();
  r.add<ChangeSprite>();
  r.add<ChangeAnimation>();
  r.add<ClickButton>();
  r.add<ChangeAnimators>();
}

}  // namespace game
