#include "hanging/goal_on_child_count.h"

#include "shared/goal_reveal.h"

namespace game {

void GoalOnChildCount::describe(engine::Describe<GoalOnChildCount>& d) {
  d.field("watched", &GoalOnChildCount::watched);
  d.field("children", &GoalOnChildCount::children);
  d.field("cheer", &GoalOnChildCount::cheer);
  d.state("next", &GoalOnChildCount::next);
  d.state("goals", &GoalOnChildCount::goals);
  d.state("reached", &GoalOnChildCount::reached);
}

void GoalOnChildCount::onCreated() {
  next = world().find("Next", "next");
  goals = world().find("Goals", "goals");
}

void GoalOnChildCount::onFirstFrame() {
  goals->get<engine::SpriteDrawing>("Goals drawing")->enabled = false;
  next->setActive(false);
}

void GoalOnChildCount::onFrame() {
  if (!reached && watched->childCount() == children) {
    reached = true;
    world().playClipAt(cheer, self().position());
  }
  if (reached) showGoalAndNext(goals, "Goals drawing", next);
}

}  // namespace game
