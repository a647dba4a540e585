// The behaviour types of this folder, one line each.
#include "services/register.h"

namespace game {

void registerServices(engine::Registry& r) {
  registerProbe(r);
  registerSound(r);
}

}  // namespace game
