#pragma once
// Scene files (content/scenes/<Name>.json; the format is in docs/scene-format.md) and the
// checks of --check-content.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class World;
class Object;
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

/// A scene (or a lone prefab) as a check builds it: built but detached, no moment has run,
/// nothing else sees it, and it goes when the inspection returns.
struct BuiltScene {
  std::string name;
  std::vector<Object*> roots, templates;
  std::vector<NameUse> names;
  /// Content paths ("prefabs/x.json") of every prefab file it used, nested ones too.
  std::vector<std::string> prefabs;
};

/// Loads and validates a scene without running any moment. Returns "" when it loads, else
/// the problem as "file:line: what is wrong".
std::string checkSceneFile(World& scratch, const std::string& sceneName);
/// Loads and validates a prefab that the engine places by itself (World::spawnPrefab), without
/// running any moment. Returns "" when it loads, else "file:line: what is wrong". When it
/// loads, `inspect` (if given) sees it built.
std::string checkPrefabFile(World& scratch, const std::string& prefabPath,
                            const std::function<void(const BuiltScene&)>& inspect = {});

/// Like checkSceneFile, and when the scene loads hands its top-level objects to `inspect`
/// (built but detached from `scratch`: no moment has run, nothing else sees them; they go
/// when `inspect` returns). Content rules read the scene as written this way.
std::string inspectSceneFile(World& scratch, const std::string& sceneName,
                             const std::function<void(const std::vector<Object*>& roots)>& inspect);
/// The same with everything the loader noted for the content check: the names the files use,
/// with their lines, and the prefabs used.
std::string inspectBuiltScene(World& scratch, const std::string& sceneName,
                              const std::function<void(const BuiltScene&)>& inspect);

}  // namespace engine
