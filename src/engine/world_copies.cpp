// Copies of an object or a template: the whole hierarchy, each component made from its type's
// table, references inside the copy remapped to it.
#include "engine/world.h"

#include <map>

namespace engine {

Object& World::copyTree(const Object& src, Object* parent, std::map<Anchor*, std::shared_ptr<Anchor>>& map,
                        std::vector<Component*>& copied) {
  owned_.push_back(std::make_unique<Object>(*this, src.name_, parent));
  Object& o = *owned_.back();
  map[src.anchor_.get()] = o.anchor_;
  o.activeSelf_ = src.activeSelf_;
  o.localPosition_ = src.localPosition_;
  o.localRotation_ = src.localRotation_;
  o.localScale_ = src.localScale_;
  // Every component from its type's table: a new one at its defaults, then the editor
  // fields and the own state that copies take over (references remapped by copy()).
  for (auto& c : src.components_) {
    const ComponentType* type = c->type();
    if (!type) continue;
    std::unique_ptr<Component> k = type->make();
    for (const FieldSpec& f : type->fields)
      if (f.editable) f.copy(*k, *c);
    for (const auto& carry : type->copiedState) carry(*k, *c);
    copied.emplace_back(k.get());
    map[c->anchor().get()] = k->anchor();
    k->object_ = &o;
    k->id_ = nextId();
    o.components_.push_back(std::move(k));
  }
  for (Object* child : src.children_) copyTree(*child, &o, map, copied);
  return o;
}

Object& World::copy(const Object& source, Vec3 position, float rotation, Object* parent) {
  std::map<Anchor*, std::shared_ptr<Anchor>> map;
  std::vector<Component*> copied;
  Object& root = copyTree(source, nullptr, map, copied);
  root.name_ = source.name_ + "(Clone)";
  Remap remap = [&map](const std::shared_ptr<Anchor>& a) {
    auto it = map.find(a.get());
    return it == map.end() ? a : it->second;
  };
  for (Component* c : copied)
    for (const FieldSpec& f : c->type()->fields)
      if (f.editable && f.remap) f.remap(*c, remap);
  roots_.push_back(&root);
  root.setPosition(position);
  root.localRotation_ = rotation;
  if (parent) root.setParent(parent, true);
  structureDirty_ = true;
  if (root.activeInScene()) runCreateActivate(root);
  return root;
}

Object& World::copy(const Template& source, Vec3 position, float rotation, Object* parent) {
  return copy(source.ref.require(), position, rotation, parent);
}

}  // namespace engine
