#pragma once
// The loading-screen target: the scene the loading screen ("AdmobLoading") moves on to.
// Written by the navigation buttons, read by the loading screen. A class-wide value of the run
// (engine/class_values.h: world.classValues().of<LoadingTarget>()), dumped as
// "Loading.name"; no value until first written; never cleared. Kept in its own header so the
// buttons need not see the whole loading screen.
#include <optional>
#include <string>

namespace game {

struct LoadingTarget {
  std::optional<std::string> name;
};

}  // namespace game
