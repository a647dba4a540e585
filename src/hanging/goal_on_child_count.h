#pragma once
// The goal of an activity whose pieces have no goal of their own: once `watched` has exactly
// `children` direct children (the sorting pile emptied, the line full), the goal picture
// "Goals" and the button "Next" are shown, as the line-up pieces show them, and `cheer`
// plays once. Reaching the count is final for the scene.
#include "engine/world.h"

namespace game {

class GoalOnChildCount : public engine::Behaviour {
  LD_BEHAVIOUR(GoalOnChildCount)
 public:
  engine::Ref<engine::Object> watched;
  int children = 0;
  engine::Clip cheer;
  engine::Ref<engine::Object> nextButton;
  engine::Ref<engine::Object> goalPicture;
  bool reached = false;

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace game
