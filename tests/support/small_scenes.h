#pragma once
// Pieces of small scene texts shared by the hanging and washing tests.
#include <string>

#include "support/headless_world.h"

namespace hangingtest {

inline const char* kCamera =
    R"({"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]})";

/// An object with an animation controller, used as a figure or a hint.
inline std::string figure(const std::string& name, float x, float y) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 3], "components": [{"type": "Animator"}]})";
}

/// `n` empty children, for objects whose child count matters.
inline std::string fillers(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(i ? ", " : "") + R"({"name": "Filler)" + std::to_string(i) + R"("})";
  return s;
}

inline engine::Vec2 xy(engine::Object& o) { return {o.position().x, o.position().y}; }

/// Press at `from`, `frames` drag frames in equal steps to `to`, without releasing.
inline void pressAndDrag(testsupport::HeadlessWorld& w, engine::Vec2 from, engine::Vec2 to, int frames) {
  w.press(from);
  for (int k = 1; k <= frames; ++k) {
    float t = float(k) / float(frames);
    w.move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
}

}  // namespace hangingtest
