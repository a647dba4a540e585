#pragma once
// The world as JSON, for replays, tests and bug reports: scene, frame, every object with its
// transform and components (each behaviour with every registered field's current value),
// every class-wide value, and the stored settings. docs/replay-format.md describes it.
#include <nlohmann/json.hpp>

namespace engine {

class World;
class Object;

nlohmann::json dumpWorld(World& world);
nlohmann::json dumpObject(const Object& object);

}  // namespace engine
