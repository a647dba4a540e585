// Contacts: overlapping pairs of contact areas found each frame, begin and end reported to
// the behaviours of both objects.
#include "engine/world.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

namespace engine {

// Collects this frame's overlapping pairs and compares them with the last frame's in contacts_:
// pairs only in the old list have ended, pairs only in the new one have begun, and lasting pairs
// report nothing. Ends are delivered before begins.
void World::stepContacts() {
  if (structureDirty_) rebuildLists();
  // Broad phase: each enabled area's bounding box once, swept along x; exact tests after.
  std::vector<ContactBox>& boxes = contactBoxes_;
  boxes.clear();
  for (Collider* c : colliderList_) {
    if (!c->enabled) continue;
    Vec2 ctr = c->worldCentre();
    Vec2 h = c->shape == Collider::Shape::Circle ? Vec2{c->worldRadius(), c->worldRadius()} : c->worldHalfSize();
    boxes.push_back({ctr.x - h.x, ctr.x + h.x, ctr.y - h.y, ctr.y + h.y, c});
  }
  // Sorted by left edge, the inner loop can stop at the first box starting beyond a's right edge:
  // with x spans 0-2, 1-3 and 5-6, the first box is tested against the second and stops at the
  // third.
  std::sort(boxes.begin(), boxes.end(), [](const ContactBox& a, const ContactBox& b) { return a.minX < b.minX; });
  std::vector<std::pair<std::uint64_t, std::uint64_t>>& now = contactsNow_;
  now.clear();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].minX <= boxes[i].maxX; ++j) {
      const ContactBox& a = boxes[i];
      const ContactBox& b = boxes[j];
      if (b.minY > a.maxY || a.minY > b.maxY) continue;
      if (&a.c->object() == &b.c->object()) continue;
      if (!a.c->overlaps(*b.c)) continue;
      auto x = a.c->id(), y = b.c->id();
      // The smaller id goes first, so areas 9 and 4 give (4, 9) whichever lies further left, and a
      // pair that swaps sides is still the same pair.
      now.emplace_back(std::min(x, y), std::max(x, y));
    }
  }
  // set_difference needs both lists sorted; contacts_ is, being an earlier `now`. Old (1,2), (3,4)
  // against new (3,4), (5,6) gives ended (1,2) and began (5,6).
  std::sort(now.begin(), now.end());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ended, began;
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(), std::back_inserter(ended));
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(), std::back_inserter(began));
  contacts_.swap(now);  // the old pairs' storage serves the next frame
  if (ended.empty() && began.empty()) return;
  // Areas of ended pairs may have just been switched off; they are looked up among all.
  std::unordered_map<std::uint64_t, Collider*> byId;
  // The boxes hold enabled areas only. That covers every begun pair, so the walk over all objects
  // is needed only when an ended pair has an area not among them.
  for (const ContactBox& b : boxes) byId[b.c->id()] = b.c;
  bool missing = false;
  for (auto& [a, b] : ended) missing = missing || !byId.count(a) || !byId.count(b);
  if (missing)
    for (Object* o : allObjects())
      for (auto& c : o->components_)
        if (auto* col = dynamic_cast<Collider*>(c.get())) byId[col->id()] = col;
  auto deliver = [&](Collider* self, Collider* other, bool begin) {
    Object& o = self->object();
    if (!o.activeInScene()) return;
    std::vector<Component*> comps;
    // Copied first, because a handler may add components to this object and invalidate an
    // iteration over components_.
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->created_) continue;
      if (begin)
        guarded(*c, "contact began", [&] { c->onContactBegin(*other); });
      else
        guarded(*c, "contact ended", [&] { c->onContactEnd(*other); });
    }
  };
  for (auto& [a, b] : ended) {
    Collider* ca = byId[a];
    Collider* cb = byId[b];
    if (!ca || !cb) continue;  // removed: its end was reported at removal
    deliver(ca, cb, false);
    deliver(cb, ca, false);
  }
  for (auto& [a, b] : began) {
    Collider* ca = byId[a];
    Collider* cb = byId[b];
    if (!ca || !cb) continue;
    deliver(ca, cb, true);
    deliver(cb, ca, true);
  }
}

// Ends every contact that involves one of `ids` at once, outside the sweep. The objects must still
// be listed in the world, since the areas are looked up through allObjects().
void World::endContactsOf(const std::set<std::uint64_t>& ids) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ended;
  for (auto& p : contacts_)
    if (ids.count(p.first) || ids.count(p.second)) ended.push_back(p);
  if (ended.empty()) return;
  // Dropped before any handler runs, so neither a nested call nor the next stepContacts() reports
  // the same end again.
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [&](const auto& p) { return ids.count(p.first) || ids.count(p.second); }),
                  contacts_.end());
  std::map<std::uint64_t, Collider*> byId;
  for (Object* o : allObjects())
    for (auto& c : o->components_)
      if (auto* col = dynamic_cast<Collider*>(c.get())) byId[col->id()] = col;
  for (auto& p : ended) {
    Collider* a = byId[p.first];
    Collider* b = byId[p.second];
    // An id that was not found has a null entry from operator[], and its pair is passed over.
    if (!a || !b) continue;
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
      Object& o = self->object();
      if (!o.activeInScene()) continue;
      std::vector<Component*> comps;
      for (auto& c : o.components_) comps.push_back(c.get());
      for (Component* c : comps)
        if (c->created_) guarded(*c, "contact ended", [c, peer = other] { c->onContactEnd(*peer); });
    }
  }
}

}  // namespace engine
