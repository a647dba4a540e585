#pragma once
// A scene (or one prefab) built from its files but in no world's scene yet: the scene loader
// makes it (scene_loader.h), World::adopt takes it in. No moment has run on its objects and
// nothing else sees them; a BuiltScene that is never adopted takes its objects with it.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
template <class Host>
struct FieldOf;
using FieldSpec = FieldOf<Component>;

/// Where a scene file names something outside its own objects: a component's field whose
/// kind names a scene or an operation (a behaviour's scene field, a Control's operation),
/// with the field's line, or the component's when the file leaves the field at its default.
struct NameUse {
  std::string file;
  int line = 0;
  const Component* component = nullptr;
  const FieldSpec* field = nullptr;
};

struct BuiltScene {
  /// A whole scene replaces the running one when adopted; a prefab built alone is added to
  /// the top of the running scene.
  enum class Kind { Scene, Prefab };
  Kind kind = Kind::Scene;
  /// The scene's name (a prefab: the running scene's, as it was built).
  std::string name;
  /// Every object built, parents before their children; roots and templates point in here.
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<Object*> roots, templates;
  /// Kept only when the loader was asked to (the content check): the names the files use,
  /// with their lines, and the content paths ("prefabs/x.json") of every prefab file used,
  /// nested ones too.
  std::vector<NameUse> names;
  std::vector<std::string> prefabs;
};

}  // namespace engine
