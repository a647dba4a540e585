#pragma once
// Scene files (content/scenes/<Name>.json; the format is in docs/scene-format.md) and the
// checks of --check-content.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class World;
class Object;
class Behaviour;
class Control;
struct FieldSpec;

/// Where a scene file names something outside its own objects: a behaviour's field whose
/// kind names a scene or an operation (with the field's line, or the component's when the
/// file leaves the field at its default), or a Control's operation.
struct NameUse {
  std::string file;
  int line = 0;
  const Behaviour* behaviour = nullptr;  ///< with `field`
  const FieldSpec* field = nullptr;
  const Control* control = nullptr;  ///< or this
};

/// A scene as the check builds it; its objects live only while the inspection runs.
struct BuiltScene {
  std::string name;
  std::vector<Object*> roots, templates;
  std::vector<NameUse> names;
  /// Content paths ("prefabs/x.json") of every prefab file the scene used, nested ones too.
  std::vector<std::string> prefabs;
};

/// Loads and validates a scene without running any moment. Returns "" when it loads, else
/// the problem as "file:line: what is wrong". When it loads, `inspect` (if given) sees the
/// built scene before it is discarded.
std::string checkSceneFile(World& scratch, const std::string& sceneName,
                           const std::function<void(const BuiltScene&)>& inspect = {});

}  // namespace engine
