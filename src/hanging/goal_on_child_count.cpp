#include "hanging/goal_on_child_count.h"

#include "shared/goal_reveal.h"

namespace game {

void GoalOnChildCount::describe(engine::Describe<GoalOnChildCount>& d) {
  d.field("watched", &GoalOnChildCount::watched);
  d.field("children", &GoalOnChildCount::children);
  d.field("cheer", &GoalOnChildCount::cheer);
  d.state("next", &GoalOnChildCount::nextButton);
  d.state("goals", &GoalOnChildCount::goalPicture);
  d.state("reached", &GoalOnChildCount::reached);
}

void GoalOnChildCount::onCreated() {
  nextButton = world().find("Next");
  goalPicture = world().find("Goals");
}

void GoalOnChildCount::onFirstFrame() {
  goalPicture->get<engine::SpriteDrawing>("Goals drawing")->enabled = false;
  nextButton->setActive(false);
}

void GoalOnChildCount::onFrame() {
  if (!reached && watched->childCount() == children) {
    reached = true;
    world().playClipAt(cheer, self().position());
  }
  if (reached) showGoalAndNext(goalPicture, "Goals drawing", nextButton);
}

}  // namespace game
