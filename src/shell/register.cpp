// The behaviour types of this folder, one line each.
#include "shell/register.h"

#include "shell/scene_flow.h"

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
}

}  // namespace game
