// The behaviour types of this part of the folder, one line each.
#include "washing/register.h"

#include "washing/baby_zoom.h"

namespace game {

void registerWashingZoom(engine::Registry& r) {
  r.add<ZoomInBaby>();
  r.add<ZoomOutBaby>();
}

}  // namespace game
