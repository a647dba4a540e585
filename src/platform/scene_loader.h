#pragma once
// Scene files (content/scenes/<Name>.json; the format is in docs/scene-format.md) and the
// checks of --check-content.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class World;
class Object;

/// Loads and validates a scene without running any moment. Returns "" when it loads, else
/// the problem as "file:line: what is wrong".
std::string checkSceneFile(World& scratch, const std::string& sceneName);
/// Loads and validates a prefab that the engine places by itself (World::spawnPrefab), without
/// running any moment. Returns "" when it loads, else "file:line: what is wrong".
std::string checkPrefabFile(World& scratch, const std::string& prefabPath);

/// Like checkSceneFile, and when the scene loads hands its top-level objects to `inspect`
/// (built but detached from `scratch`: no moment has run, nothing else sees them; they go
/// when `inspect` returns). Content rules read the scene as written this way.
std::string inspectSceneFile(World& scratch, const std::string& sceneName,
                             const std::function<void(const std::vector<Object*>& roots)>& inspect);

}  // namespace engine
