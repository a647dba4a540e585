// Messages and operations by name: what controls and other behaviours send to an object.
#include "engine/world.h"

namespace engine {

void World::sendMessage(Object& receiver, const std::string& name) { callOperation(receiver, name, OpArg{}, false); }

void World::invoke(Object& receiver, const std::string& name, const OpArg& arg) {
  callOperation(receiver, name, arg, true);
}

void World::callOperation(Object& receiver, const std::string& name, const OpArg& arg, bool withArgument) {
  // The receiver's behaviours as they are now: one that an operation adds is not called.
  std::vector<Component*> comps;
  for (auto& c : receiver.components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->isBehaviour()) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (!b->type()) continue;
    const OperationSpec* op = b->type()->op(name);
    if (!op || (!withArgument && op->arity != 0)) continue;
    guarded(*b, name.c_str(), [&] { op->call(*b, arg); });
  }
}

}  // namespace engine
