/*
 * Shows the goal picture and then the onward button; both picture and button must already exist in
 * the scene.
 */
#include "shared/goal_reveal.h"

namespace game {

void showGoalAndNext(const engine::Ref<engine::Object>& goals, const char* drawingLabel,
                     const engine::Ref<engine::Object>& next) {
  engine::SpriteDrawing& picture = goals->get<engine::SpriteDrawing>(drawingLabel).require();
  picture.enabled = true;
  picture.layer = "Layer5";
  picture.order = 100;
  next->setActive(true);
  next->setDepth(-7);
}

}  // namespace game
