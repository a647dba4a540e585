// The drawing list: what a frame shows, in the order it is painted.
#include "engine/world.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
constexpr float kDegToRadW = 3.14159265358979323846f / 180.0f;

/// Makes `d` a fresh item of `kind` but keeps its texts' storage for reuse.
void resetItem(DrawItem& d, DrawItem::Kind kind) {
  std::string path = std::move(d.sprite.image.path);
  std::string text = std::move(d.text.text);
  d = DrawItem{};
  d.kind = kind;
  path.clear();
  text.clear();
  d.sprite.image.path = std::move(path);
  d.text.text = std::move(text);
}
}  // namespace

// Items are built into storage kept from frame to frame and then copied into `out`, whose
// items keep their storage too: a frame like the one before allocates nothing.
void World::drawList(DrawList& out) {
  if (std::exchange(holdingList_, false)) {
    std::swap(out, heldList_);
    return;
  }
  frameImageIds_.clear();
  if (Ref<Camera> cam = mainCamera()) {
    Vec3 p = cam->object().position();
    out.camera.centre = {p.x, p.y};
    out.camera.halfHeight = cam->halfHeight;
    out.camera.aspect = cam->aspect;
    out.camera.background = cam->background;
  }
  std::size_t count = 0;
  std::uint64_t group = 0;  // the on-top group of the object being listed
  drawKeys_.clear();
  auto next = [&](DrawItem::Kind kind, int layer, int order, float z, bool screen = false) -> DrawItem& {
    if (count == drawItems_.size()) drawItems_.emplace_back();
    drawKeys_.push_back({group, screen, layer, order, z, count});
    DrawItem& d = drawItems_[count++];
    resetItem(d, kind);
    return d;
  };
  auto addSprite = [&](const Sprite& s, Vec2 centre, Vec2 size, float rot, Color tint, int layer, int order, float z) {
    DrawItem& item = next(DrawItem::Kind::Sprite, layer, order, z);
    auto& sp = item.sprite;
    sp.image.path = s.path;
    if (s.runtime) {
      sp.image.runtimeImage = s.runtime->id;
      frameImages_[s.runtime->id] = s.runtime;
      frameImageIds_.push_back(s.runtime->id);
    }
    sp.image.imageWidth = s.imageWidth;
    sp.image.imageHeight = s.imageHeight;
    sp.region = s.region;
    sp.centre = centre;
    sp.size = size;
    sp.rotationDeg = rot;
    sp.tint = tint;
  };
  const std::vector<Object*>& objects = activeObjects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Object* o = objects[i];
    group = activeGroups_[i];
    Animator* anim = o->find<Animator>();
    Vec2 vOff{};
    float vRot = 0, vScale = 1, vAlpha = 1;
    bool hidden = false;
    if (anim) {
      vOff = anim->visualOffset();
      vRot = anim->visualRotation();
      vScale = anim->visualScale();
      vAlpha = anim->visualAlpha();
      hidden = anim->visualHidden();
    }
    Vec3 pos = o->position();
    float rot = o->rotation();
    Vec3 sc = o->worldScale();
    for (auto& c : o->components_) {
      if (auto* d = dynamic_cast<SpriteDrawing*>(c.get())) {
        if (!d->enabled || d->sprite.empty() || hidden) continue;
        Vec2 ws = d->sprite.worldSize();
        Vec2 size{ws.x * sc.x * vScale, ws.y * sc.y * vScale};
        // The pivot sits at the object's position; the quad's centre is offset from it.
        float px = (0.5f - d->sprite.pivot.x) * size.x, py = (0.5f - d->sprite.pivot.y) * size.y;
        float r = (rot + vRot) * kDegToRadW;
        Vec2 centre{pos.x + vOff.x + px * std::cos(r) - py * std::sin(r),
                    pos.y + vOff.y + px * std::sin(r) + py * std::cos(r)};
        Color tint = d->tint;
        tint.a *= vAlpha;
        addSprite(d->sprite, centre, size, rot + vRot, tint, content_.layerIndex(d->layer), d->order, pos.z);
      } else if (auto* t = dynamic_cast<TextLabel*>(c.get())) {
        if (!t->enabled || t->text.empty()) continue;
        DrawItem& item = next(DrawItem::Kind::Text, content_.layerIndex(t->layer), t->order, pos.z);
        item.text.text = t->text;
        item.text.position = {pos.x + vOff.x, pos.y + vOff.y};
        item.text.size = t->size * std::fabs(sc.y) * vScale;
        item.text.color = t->color;
        item.text.outline = t->outline;
        item.text.anchor = t->anchor;
      } else if (auto* p = dynamic_cast<Particles*>(c.get())) {
        for (auto& q : p->particles()) {
          if (p->sprites.empty()) break;
          const Sprite& s = p->sprites[std::size_t(q.sprite) % p->sprites.size()];
          float f = q.life > 0 ? q.age / q.life : 1;
          float k = p->sizeStart + (p->sizeEnd - p->sizeStart) * f;
          Vec2 ws = s.worldSize();
          Color tint;
          if (p->fade) tint.a = 1 - f;
          addSprite(s, q.pos, {ws.x * k, ws.y * k}, q.rotation, tint, content_.layerIndex(p->layer), p->order, pos.z);
        }
      } else if (auto* st = dynamic_cast<ScreenText*>(c.get())) {
        if (!st->enabled || st->text.empty()) continue;
        DrawItem& di = next(DrawItem::Kind::Text, 0, 0, 0, true);
        di.text.text = st->text;
        di.text.screenSpace = true;
        di.text.position = st->position;
        di.text.size = st->fontSize;
        di.text.color = st->color;
        di.text.outline = st->outline;
        di.text.anchor = st->anchor;
      }
    }
  }
  // On-top group (the scene's own first, then each on-top hierarchy, the last activated
  // uppermost); within a group the world's drawings, then its screen texts; then layer, order,
  // depth (far first) and hierarchy order. The last key is unique, so the unstable sort gives
  // the one order there is.
  std::sort(drawKeys_.begin(), drawKeys_.end(), [](const DrawKey& a, const DrawKey& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.screen != b.screen) return b.screen;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
  out.items.resize(count);
  for (std::size_t k = 0; k < count; ++k) out.items[k] = drawItems_[drawKeys_[k].seq];
  // Runtime images no longer drawn are let go.
  for (auto it = frameImages_.begin(); it != frameImages_.end();) {
    if (std::find(frameImageIds_.begin(), frameImageIds_.end(), it->first) == frameImageIds_.end())
      it = frameImages_.erase(it);
    else
      ++it;
  }
}

const RuntimeImage* World::runtimeImage(std::uint64_t id) const {
  auto it = frameImages_.find(id);
  return it == frameImages_.end() ? nullptr : it->second.get();
}

}  // namespace engine
