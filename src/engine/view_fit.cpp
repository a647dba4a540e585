#include "engine/view_fit.h"

#include <algorithm>

namespace engine {

Vec2 ScreenRect::clamp(Vec2 p) const {
  return {std::clamp(p.x, x, x + width), std::clamp(p.y, y, y + height)};
}

ScreenRect fitView(int screenWidth, int screenHeight, float aspect) {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  if (!(w > 0) || !(h > 0) || !(aspect > 0)) return {0, 0, std::max(w, 0.0f), std::max(h, 0.0f)};
  if (w > h * aspect) {  // wider than the view: bands left and right
    const float viewWidth = h * aspect;
    return {(w - viewWidth) / 2, 0, viewWidth, h};
  }
  const float viewHeight = w / aspect;  // taller (or the same shape): bands above and below
  return {0, (h - viewHeight) / 2, w, viewHeight};
}

}  // namespace engine
