// The behaviour types of this part of the folder, one line each.
#include "services/register.h"

#include "services/test_connect.h"

namespace game {

void registerProbe(engine::Registry& r) { r.add<TestConnect>(); }

}  // namespace game
