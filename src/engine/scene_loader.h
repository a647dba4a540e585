#pragma once
// Scene files (content/scenes/<Name>.json; the format is in docs/scene-format.md): built
// detached into a BuiltScene, which the world adopts (World::loadSceneNow, spawnPrefab), and
// the checks of --check-content, which read what was built without running any moment.
#include <functional>
#include <string>
#include <vector>

#include "engine/built_scene.h"

namespace engine {

class World;

/// What the loader keeps besides the objects.
enum class Noting { ObjectsOnly, NamesAndPrefabs };

/// Builds scene `sceneName` from its file for `world` (which gives the registry, the content,
/// the deployment and the object ids; nothing else of it changes). Throws std::runtime_error
/// "file:line: what is wrong" when it does not load.
BuiltScene buildSceneFile(World& world, const std::string& sceneName, Noting noting = Noting::ObjectsOnly);
/// The same from the JSON text of a scene (tests); problems name the file "<sceneName>".
BuiltScene buildSceneText(World& world, const std::string& sceneName, const std::string& text);
/// Builds the prefab file `prefabPath` ("prefabs/x.json") alone, as one new top-level object
/// of the running scene. Throws like buildSceneFile.
BuiltScene buildPrefabFile(World& world, const std::string& prefabPath, Noting noting = Noting::ObjectsOnly);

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
