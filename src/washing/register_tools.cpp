// The behaviour types of this part of the folder, one line each.
#include "washing/register.h"

#include "washing/clothes_collider.h"
#include "washing/move_and_touch_chay.h"
#include "washing/move_clothes.h"

namespace game {

void registerWashingTools(engine::Registry& r) {
  r.add<MoveClothes>();
  r.add<ClothesCollider>();
  r.add<MoveAndTouchChay>();
}

}  // namespace game
