// The behaviour types of this folder, one line each.
#include "shared/register.h"

#include "shared/picture_switch.h"

namespace game {

void registerShared(engine::Registry& r) { r.add<ChangeSprite>(); }

}  // namespace game
