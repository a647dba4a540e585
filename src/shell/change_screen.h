#pragma once
// The navigation button through the loading screen, with an optional end mode for the last
// screen of a play.
#include <string>

#include "engine/world.h"

namespace game {

using engine::Object;
using engine::Ref;

class TestConnect;

/// When pressed: stores `screenName` as the loading-screen target and switches to
/// "AdmobLoading". In end mode (`isEnd`) the first press stays: it logs "aaa" and, online,
/// hides the banner for the rest of the scene and opens `menu1` and `menu2`; every later press
/// leaves.
class ChangeScreen : public engine::Behaviour {
  LD_BEHAVIOUR(ChangeScreen)
 public:
  std::string screenName;
  bool isEnd = false;
  /// The end menus are offered at most once per object.
  bool showEndOnce = true;
  Ref<Object> menu1, menu2;

  void onPressed() override;

 private:
  Ref<TestConnect> probe;
};

}  // namespace game
