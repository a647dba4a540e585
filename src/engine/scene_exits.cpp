/*
 * Predicts which scenes the active objects can lead to by reading their components' registered
 * field descriptions, without running any behaviour. A first pass over all objects gathers which
 * operations are sent to which receivers. A second pass collects scene names from fields,
 * class-wide values and fixed entries, testing the operation-bound entries against that set.
 */
#include "engine/scene_exits.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/object.h"

namespace engine {
namespace {

/// The text a field holds, or "" (no value, or not a text).
std::string textOf(const FieldSpec& f, const Component& c) {
  // The type is tested first because get<std::string>() throws on a value that is not a string.
  json value = f.dump(c);
  return value.is_string() ? value.get<std::string>() : std::string();
}

/// Every (receiver, operation) that something among `objects` sends: the fields that name an
/// operation for an object (an interface control's, a press feedback's).
std::set<std::pair<const Object*, std::string>> operationsSent(const std::vector<Object*>& objects) {
  std::set<std::pair<const Object*, std::string>> sent;
  for (const Object* o : objects) {
    if (!o->activeInScene()) continue;
    for (const auto& c : o->components()) {
      const ComponentType* type = c->type();
      if (!type) continue;
      for (const FieldSpec& f : type->fields) {
        if (f.names.kind != FieldNames::Kind::Operation || !f.names.receiver) continue;
        // The receiver may be null, when the field points at nothing; such a pair is dropped, as
        // is one without an operation.
        const Object* receiver = f.names.receiver(*c);
        std::string operation = textOf(f, *c);
        if (receiver && !operation.empty()) sent.emplace(receiver, std::move(operation));
      }
    }
  }
  return sent;
}

}  // namespace

std::vector<std::string> scenesLeadingOn(const std::vector<Object*>& objects, const Registry& registry,
                                         ClassValues& values, const std::string& skip) {
  std::vector<std::string> out;
  // A linear search instead of a set keeps the order in which scenes were first found.
  auto add = [&](const std::string& scene) {
    if (scene.empty() || scene == skip || std::find(out.begin(), out.end(), scene) != out.end()) return;
    out.push_back(scene);
  };
  // Gathered before the main loop because a sender may stand later in the list than its receiver.
  const auto sent = operationsSent(objects);
  for (const Object* o : objects) {
    if (!o->activeInScene()) continue;
    for (const auto& c : o->components()) {
      const ComponentType* type = c->type();
      if (!type) continue;
      const Component& b = *c;
      // A fixed scene that a field's scene is reached through is taken with that field.
      std::set<std::string> throughScenes;
      for (const FieldSpec& f : type->fields) {
        if (f.names.kind != FieldNames::Kind::Scene) continue;
        // Noted even when this field does not go through that scene now, so the fixed entry below
        // never adds it on its own.
        if (!f.names.throughScene.empty()) throughScenes.insert(f.names.throughScene);
        const std::string named = textOf(f, b);
        // Without a `through` test the detour always applies. A field naming "B" with the through
        // scene "L" then adds "L" and not "B".
        const bool through = !f.names.throughScene.empty() && (!f.names.through || f.names.through(b));
        if (through)
          add(f.names.throughScene);
        else
          add(named);
      }
      for (const std::string& valueName : type->valueScenes)
        for (const ClassValueSpec& v : registry.classValues())
          if (v.name == valueName) {
            json value = v.get(values);
            if (value.is_string()) add(value.get<std::string>());
          }
      for (const ComponentType::FixedScene& fixed : type->fixedScenes) {
        if (throughScenes.count(fixed.scene)) continue;
        // An entry without an operation always counts; otherwise the operation must be sent to
        // this very object, not just to some object.
        if (fixed.operation.empty() || sent.count({o, fixed.operation})) add(fixed.scene);
      }
    }
  }
  return out;
}

}  // namespace engine
