#pragma once
// The loading-screen target: the scene the loading screen ("AdmobLoading") moves on to.
// Written by the navigation buttons, read by the loading screen. Process-wide; no value until
// first written; never cleared. It is the class-wide `name` of the Loading behaviour, kept in
// its own header so the buttons need not see the whole loading screen.
#include <optional>
#include <string>

namespace game {

struct LoadingTarget {
  static std::optional<std::string> name;
};

}  // namespace game
