// The behaviour types of this folder, one line each.
#include "washing/register.h"

#include "washing/cup_down.h"
#include "washing/door_switches.h"
#include "washing/move_thing.h"
#include "washing/power_on.h"
#include "washing/washing_water.h"

namespace game {

void registerWashing(engine::Registry& r) {
  registerWashingTools(r);
  registerWashingZoom(r);
  r.add<MoveThing>();
  r.add<PowerOn>();
  r.add<CupDown>();
  r.add<WashingWater>();
  r.add<ChangeAnimation>();
  r.add<ClickButton>();
  r.add<ChangeAnimators>();
}

}  // namespace game
