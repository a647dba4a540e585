#pragma once
// Scene files (content/scenes/<Name>.json; the format is in docs/scene-format.md) and the
// checks of --check-content.
#include <string>
#include <vector>

namespace engine {

class World;

/// Loads and validates a scene without running any moment. Returns "" when it loads, else
/// the problem as "file:line: what is wrong".
std::string checkSceneFile(World& scratch, const std::string& sceneName);
/// Loads and validates a prefab that the engine places by itself (World::spawnPrefab), without
/// running any moment. Returns "" when it loads, else "file:line: what is wrong".
std::string checkPrefabFile(World& scratch, const std::string& prefabPath);

}  // namespace engine
