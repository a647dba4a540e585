/*
 * Walks the object trees of a scene and gathers the pictures and texts they hold, with their drawn
 * sizes, and the view of the first active main camera. When starting settings are given, a first
 * pass finds the objects that behaviours will show, and that set then decides activity during the
 * collecting walk. The walk goes parent before child, passing activity down, and merges repeated
 * pictures as it meets them. Taking the result moves the lists out, so a collector serves one
 * result.
 */
#include "engine/scene_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "engine/world.h"

namespace engine {
namespace {

using ObjectSet = std::unordered_set<const Object*>;

/// The objects that the behaviours of the objects active as the scene loads show in its first
/// moments. A behaviour runs its moments only on an active object, so one on an object shown
/// this way shows its own objects too: repeated until nothing is added.
ObjectSet objectsShownAtStart(const std::vector<Object*>& roots, const SettingsStore& settings) {
  ObjectSet shown;
  bool grew = true;
  std::function<void(const Object&)> visit = [&](const Object& o) {
    if (!o.activeSelf() && !shown.count(&o)) return;  // nothing under a hidden object runs
    for (const auto& c : o.components()) {
      if (!c->isBehaviour()) continue;
      const auto& b = static_cast<const Behaviour&>(*c);
      if (!b.type()) continue;
      // The insert stands left of the || so that it runs even when grew is already true; swapped,
      // later targets in the pass would be skipped.
      for (const FieldSpec& f : b.type()->fields)
        if (f.shownAtStart)
          if (const Object* target = f.shownAtStart(b, settings)) grew = shown.insert(target).second || grew;
    }
    for (const Object* child : o.children()) visit(*child);
  };
  // Repeats because a target may be visited before the behaviour that shows it. With roots C, B, A
  // where only A is active, A shows B and B shows C, pass 1 adds B, pass 2 adds C, and pass 3 adds
  // nothing if C shows nothing new, which ends the loop.
  while (grew) {
    grew = false;
    for (const Object* r : roots) visit(*r);
  }
  return shown;
}

class Collector {
 public:
  /// `shown`: the objects shown at start (null: activity as it stands).
  explicit Collector(const ObjectSet* shown) : shown_(shown) {}

  /// `parentActive`: the parent is active (true for a scene's top objects, false for templates).
  void walk(const Object& o, bool parentActive) {
    // With a shown set, being in it replaces only the object's own flag: under an inactive parent
    // it still counts as inactive. Without a set, parentActive is not consulted.
    const bool active = shown_ ? parentActive && (o.activeSelf() || shown_->count(&o)) : o.activeInScene();
    if (active && !cameraFound_)
      if (const Camera* c = o.find<Camera>(); c && c->main) {
        const Vec3 p = c->object().position();
        camera_.centre = {p.x, p.y};
        camera_.halfHeight = c->halfHeight;
        camera_.aspect = c->aspect;
        camera_.background = c->background;
        cameraFound_ = true;
      }
    const Vec3 scale = o.worldScale();
    for (const auto& c : o.components()) {
      if (const auto* d = dynamic_cast<const SpriteDrawing*>(c.get())) {
        add(d->sprite, scale, 1, active, active && d->enabled);
      } else if (const auto* t = dynamic_cast<const TextLabel*>(c.get())) {
        TextItem item;
        item.text = t->text;
        // The absolute value keeps the label of a mirrored object; a zero scale gives size 0,
        // which addText drops.
        item.size = t->size * std::fabs(scale.y);
        item.color = t->color;
        item.outline = t->outline;
        item.anchor = t->anchor;
        addText(std::move(item), active, active && t->enabled);
      } else if (const auto* st = dynamic_cast<const ScreenText*>(c.get())) {
        TextItem item;
        item.text = st->text;
        item.screenSpace = true;
        item.size = st->fontSize;
        item.color = st->color;
        item.outline = st->outline;
        item.anchor = st->anchor;
        addText(std::move(item), active, active && st->enabled);
      } else if (const auto* a = dynamic_cast<const Animator*>(c.get())) {
        // Frames pass false for atStart, so a frame is marked as drawn at the start only if an
        // enabled drawing has the same path, region and size.
        for (const auto& [state, clip] : a->clips)
          for (const Sprite& frame : clip.frames) add(frame, scale, clip.scale, active, false);
      } else if (const auto* p = dynamic_cast<const Particles*>(c.get())) {
        // Particles are drawn at the picture's size times their own, without the object's scale.
        for (const Sprite& s : p->sprites) add(s, {1, 1, 1}, p->sizeStart, active, false);
      } else if (c->isBehaviour()) {
        const auto& b = static_cast<const Behaviour&>(*c);
        if (!b.type()) continue;
        std::vector<const Sprite*> held;
        for (const FieldSpec& f : b.type()->fields)
          if (f.pictures) f.pictures(b, held);
        for (const Sprite* s : held) add(*s, scale, 1, active, false);
      }
    }
    for (const Object* child : o.children()) walk(*child, active);
  }

  ScenePictures take(std::string scene) {
    ScenePictures out;
    out.scene = std::move(scene);
    out.camera = camera_;
    // Stable, so walk order is kept within each of the two groups.
    std::stable_partition(uses_.begin(), uses_.end(), [](const PictureUse& u) { return u.atStart; });
    out.pictures = std::move(uses_);
    std::stable_partition(texts_.begin(), texts_.end(), [](const TextUse& u) { return u.atStart; });
    out.texts = std::move(texts_);
    return out;
  }

 private:
  void add(const Sprite& s, Vec3 scale, float k, bool onActive, bool atStart) {
    if (s.path.empty() || s.region.w <= 0 || s.region.h <= 0) return;
    const Vec2 ws = s.worldSize();
    PictureUse u;
    u.path = s.path;
    u.imageWidth = s.imageWidth;
    u.imageHeight = s.imageHeight;
    u.region = s.region;
    // The sign survives: a 2 by 1 sprite at scale (-1.5, 2) with k 0.5 gives (-1.5, 1), a separate
    // entry from its unmirrored twin.
    u.size = {ws.x * scale.x * k, ws.y * scale.y * k};
    if (u.size.x == 0 || u.size.y == 0) return;
    u.atStart = atStart;
    u.onActive = onActive;
    auto same = std::find_if(uses_.begin(), uses_.end(), [&](const PictureUse& e) {
      return e.path == u.path && e.region == u.region && e.size.x == u.size.x && e.size.y == u.size.y;
    });
    if (same == uses_.end())
      uses_.push_back(std::move(u));
    else {
      // Flags only ever turn on, so the result does not depend on which use was met first.
      same->atStart = same->atStart || atStart;
      same->onActive = same->onActive || onActive;
    }
  }

  void addText(TextItem item, bool onActive, bool atStart) {
    // The negated comparisons also reject NaN, which a plain <= 0 would let through.
    if (item.text.empty() || !(item.color.a > 0) || !(item.size > 0)) return;
    texts_.push_back({std::move(item), atStart, onActive});
  }

  const ObjectSet* shown_;
  std::vector<PictureUse> uses_;
  std::vector<TextUse> texts_;
  CameraView camera_;
  bool cameraFound_ = false;
};

}  // namespace

ScenePictures picturesOf(const std::vector<Object*>& roots, const std::vector<Object*>& templates,
                         const SettingsStore* startingWith) {
  // Declared outside the if because the collector keeps a pointer to it throughout both walks.
  ObjectSet shown;
  if (startingWith) shown = objectsShownAtStart(roots, *startingWith);
  Collector c(startingWith ? &shown : nullptr);
  for (const Object* r : roots) c.walk(*r, true);
  for (const Object* t : templates) c.walk(*t, false);
  return c.take("");
}

std::optional<ScenePictures> picturesOfSceneFile(World& scratch, const std::string& name, std::string* problem) {
  std::optional<ScenePictures> out;
  // The result must be complete inside the callback, since the built objects are gone once it
  // returns.
  std::string failed = inspectBuiltScene(scratch, name, [&](const BuiltScene& built) {
    out = picturesOf(built.roots, built.templates, &scratch.settings());
    out->scene = name;
  });
  if (!failed.empty()) {
    if (problem) *problem = failed;
    return std::nullopt;
  }
  return out;
}

}  // namespace engine
