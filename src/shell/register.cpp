// The behaviour types of this folder, one line each.
#include "shell/register.h"

#include "shell/loading_target.h"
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
  r.addClassValue({"Loading.name",
                   [] { return LoadingTarget::name ? engine::json(*LoadingTarget::name) : engine::json(nullptr); },
                   [] { LoadingTarget::name.reset(); }});
}

}  // namespace game
