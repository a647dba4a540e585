// The behaviour types of this folder, one line each.
#include "hanging/register.h"

#include "hanging/clothes_on_line.h"
#include "hanging/goal_on_child_count.h"
#include "hanging/move_clothes_in_line.h"

namespace game {

void registerHanging(engine::Registry& r) {
  r.add<ClothesOnLine>();
  r.add<BowOnLine>();
  r.add<MoveClothesInLine>();
  r.add<GoalOnChildCount>();
}

}  // namespace game
