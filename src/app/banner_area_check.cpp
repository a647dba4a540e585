/*
 * Measures, from the scene files' geometry alone, which tappable objects reach into the banner's
 * strip. Each scene's object tree is walked twice: first to learn whether the banner is on and
 * which camera frames the view, then to compare tap areas with the strip's lower edge. That edge
 * comes from the worst share over a range of screen heights, so one pass per scene covers them
 * all. Areas are in world units, with y growing upwards.
 */
#include "app/banner_area_check.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "backend/test_ads/test_ads.h"
#include "engine/scene_loader.h"
#include "engine/world.h"
#include "shell/dialogs.h"

namespace app {

namespace {

using engine::Object;

// Visits a parent before its children, depth first. The inner lambda is handed itself as `self`,
// since it cannot name itself while its return type and captures are being deduced.
void eachObject(const std::vector<Object*>& roots, const std::function<void(const Object&)>& fn) {
  auto walk = [&](auto& self, const Object& o) -> void {
    fn(o);
    for (const Object* k : o.children()) self(self, *k);
  };
  for (const Object* r : roots) walk(walk, *r);
}

bool hasBehaviour(const Object& o) {
  return std::any_of(o.components().begin(), o.components().end(), [](auto& c) { return c->isBehaviour(); });
}

struct Area {
  float left, right, bottom, top;
};

/// Where a child can tap `o` (world units), or nothing when `o` takes no taps.
std::optional<Area> tapArea(const Object& o) {
  const auto* area = o.find<engine::Collider>();
  const bool control = o.find<engine::Control>() != nullptr;
  // A collider with no behaviour beside it is no target; a Control counts even without a collider.
  if (!control && !(area && hasBehaviour(o))) return std::nullopt;
  if (area) {
    const engine::Vec2 c = area->worldCentre();
    // A circle is taken as its bounding square, which leaves its top, the side compared with the
    // strip, exact.
    const engine::Vec2 half = area->shape == engine::Collider::Shape::Circle
                                  ? engine::Vec2{area->worldRadius(), area->worldRadius()}
                                  : area->worldHalfSize();
    return Area{c.x - half.x, c.x + half.x, c.y - half.y, c.y + half.y};
  }
  // A control without a contact area is hit on its drawing's bounds.
  if (const auto* d = o.find<engine::SpriteDrawing>(); d && !d->sprite.empty()) {
    const engine::Vec2 b = d->boundsSize();
    const engine::Vec3 p = o.position();
    // The pivot is a fraction of the size: at x 3, with width 2 and pivot 0.5, the left side is 3
    // - 2 * 0.5 = 2.
    const float left = p.x - b.x * d->sprite.pivot.x, bottom = p.y - b.y * d->sprite.pivot.y;
    return Area{left, left + b.x, bottom, bottom + b.y};
  }
  return std::nullopt;
}

}  // namespace

double bannerShareOfScreen() {
  // From the smallest landscape phone screens (320 pixels tall) to large tablets.
  double worst = 0;
  for (int h = 320; h <= 2160; ++h)
    worst = std::max(worst, double(engine::test_ads::TestAdsView::bannerHeight(h)) / h);
  return worst;
}

std::vector<std::string> interactiveUnderBanner(engine::World& scratch, const std::vector<std::string>& scenes) {
  std::vector<std::string> problems;
  const double share = bannerShareOfScreen();
  for (const std::string& scene : scenes) {
    const std::string file = scratch.content().sceneFile(scene);
    engine::inspectSceneFile(scratch, scene, [&](const std::vector<Object*>& roots) {
      bool banner = false;
      const engine::Camera* camera = nullptr;
      eachObject(roots, [&](const Object& o) {
        if (const auto* f = o.find<game::FullScreen>(); f && f->EnableBanner) banner = true;
        // The first main camera in visiting order decides the view.
        if (const auto* c = o.find<engine::Camera>(); c && c->main && !camera) camera = c;
      });
      if (!banner || !camera) return;
      const engine::Vec3 eye = camera->object().position();
      const float halfWidth = camera->halfHeight * camera->aspect;
      const Area view{eye.x - halfWidth, eye.x + halfWidth, eye.y - camera->halfHeight, eye.y + camera->halfHeight};
      // The share is of the full height, hence the 2: with the eye at y 0, halfHeight 5 and share
      // 0.15, the edge is 5 - 10 * 0.15 = 3.5.
      const float edge = view.top - float(2 * camera->halfHeight * share);
      eachObject(roots, [&](const Object& o) {
        const std::optional<Area> a = tapArea(o);
        // An area that only touches the edge passes.
        if (!a || a->top <= edge) return;
        // A dialog's backdrop covers the whole view on purpose: it is no target of its own.
        if (a->left <= view.left && a->right >= view.right && a->bottom <= view.bottom && a->top >= view.top) return;
        char line[512];
        std::snprintf(line, sizeof line, "%s: \"%s\" reaches y %.2f under the banner (from y %.2f up)", file.c_str(),
                      o.path().c_str(), a->top, edge);
        problems.push_back(line);
      });
    });
  }
  return problems;
}

}  // namespace app
