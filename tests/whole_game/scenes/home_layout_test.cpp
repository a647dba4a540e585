// The home menu as laid out for a child: its panels stand apart, every close button sits on its
// own panel, the banner's strip is left free, and the five jobs are the largest targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

struct Box {
  float left, right, bottom, top;
  float area() const { return (right - left) * (top - bottom); }
  bool overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
  bool inside(const Box& o) const { return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top; }
};

/// Where the object's picture is drawn.
Box drawn(const engine::Object& o) {
  const auto* d = o.find<engine::SpriteDrawing>();
  if (!d) throw std::runtime_error("no drawing on " + o.path());
  const engine::Vec2 b = d->boundsSize();
  const engine::Vec3 p = o.position();
  return {p.x - b.x * d->sprite.pivot.x, p.x + b.x * (1 - d->sprite.pivot.x), p.y - b.y * d->sprite.pivot.y,
          p.y + b.y * (1 - d->sprite.pivot.y)};
}

/// Where a tap reaches the object (its contact area, else a control's picture), if anywhere.
/// A control that calls nothing (a card that only keeps taps from the veil under it) is no
/// target.
std::optional<Box> target(const engine::Object& o) {
  const auto* c = o.find<engine::Collider>();
  const auto* control = o.find<engine::Control>();
  const bool acts = control && control->operation && !control->operation->empty();
  const bool reacts = acts || std::any_of(o.components().begin(), o.components().end(), [](auto& k) { return k->isBehaviour(); });
  if (!reacts) return std::nullopt;
  if (!c) return acts ? std::optional<Box>(drawn(o)) : std::nullopt;
  const engine::Vec2 m = c->worldCentre();
  const engine::Vec2 h = c->shape == engine::Collider::Shape::Circle ? engine::Vec2{c->worldRadius(), c->worldRadius()}
                                                                     : c->worldHalfSize();
  return Box{m.x - h.x, m.x + h.x, m.y - h.y, m.y + h.y};
}

const char* kJobs[] = {"Menu/WashingHolder/Washing", "Menu/HangingHolder/Hanging", "Menu/SortingHolder/Sorting",
                       "Menu/LineUpHolder/LineUp", "Menu/DressUpHolder/DressUp"};

}  // namespace

TEST(HomeLayout, PanelsStandApartAndTheBannerStripIsLeftFree) {
  HeadlessWorld w;
  w.loadScene("Home");
  // What Home shows at once online, and the banner's strip (the view is 10 units tall; the
  // banner takes at most 50 of 401 pixels of it).
  std::vector<std::pair<std::string, Box>> panels = {{"banner", {-8.34f, 8.34f, 3.75f, 5}}};
  for (const char* p : kJobs) panels.push_back({p, drawn(w.obj(p))});
  for (const char* p : {"Tip", "TileFrame1", "TileFrame2", "HouseAd", "PrivacyCorner/PrivacyFrame", "SoundButton",
                        "PrivacyCorner/BtPrivacy"})
    panels.push_back({p, drawn(w.obj(p))});
  for (std::size_t i = 0; i < panels.size(); ++i)
    for (std::size_t j = i + 1; j < panels.size(); ++j)
      EXPECT_FALSE(panels[i].second.overlaps(panels[j].second)) << panels[i].first << " and " << panels[j].first;
}

TEST(HomeLayout, EveryCloseButtonSitsOnItsOwnPanel) {
  HeadlessWorld w;
  w.loadScene("Home");
  struct Case {
    const char* close;
    const char* panel;
  };
  for (const Case& c : {Case{"Tip/Close", "Tip"}, Case{"PrivacyCorner/PrivacyFrame/Close", "PrivacyCorner/PrivacyFrame"},
                        Case{"PromoPopup/Close", "PromoPopup/Card"}}) {
    SCOPED_TRACE(c.close);
    EXPECT_TRUE(drawn(w.obj(c.close)).inside(drawn(w.obj(c.panel))));
  }
  // The promotion's cross lies beside its picture, not on it.
  EXPECT_FALSE(drawn(w.obj("PromoPopup/Close")).overlaps(drawn(w.obj("PromoPopup/Picture"))));
}

TEST(HomeLayout, TheFiveJobsAreTheLargestTargets) {
  HeadlessWorld w;
  w.loadScene("Home");
  float smallestJob = 1e9f;
  for (const char* p : kJobs) smallestJob = std::min(smallestJob, target(w.obj(p))->area());
  const Box view{-8.33f, 8.33f, -5, 5};
  for (engine::Object* o : w->allObjects()) {
    const std::string path = o->path();
    if (std::any_of(std::begin(kJobs), std::end(kJobs), [&](const char* j) { return path == j; })) continue;
    const std::optional<Box> t = target(*o);
    if (!t || view.inside(*t)) continue;  // backdrops of dialogs cover the whole view
    EXPECT_LT(t->area(), smallestJob) << path;
  }
}
