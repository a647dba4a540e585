/*
 * Closes a popup through its own close control, and finds the uppermost popup or on-top root by
 * comparing when each was raised.
 */
#include "shell/popup.h"

namespace game {

void Popup::describe(engine::Describe<Popup>& d) {
  d.field("close", &Popup::close);
  d.op("Close", &Popup::Close);
}

void Popup::Close() { close->onClicked(); }

namespace {
// Gives 0 without an OnTop, so such a popup loses to one with a higher value; on equal values the
// first found stays.
std::uint64_t raisedAt(const engine::Object& o) {
  const auto* top = o.find<engine::OnTop>();
  return top ? top->raisedAt() : 0;
}
}  // namespace

Popup* Popup::uppermost(engine::World& world) {
  Popup* best = nullptr;
  for (Popup* p : world.findAllByType<Popup>())
    if (!best || raisedAt(p->object()) > raisedAt(best->object())) best = p;
  return best;
}

engine::Object* Popup::uppermostOnTop(engine::World& world) {
  engine::Object* best = nullptr;
  for (engine::Object* o : world.activeObjects())
    if (o->find<engine::OnTop>() && (!best || raisedAt(*o) > raisedAt(*best))) best = o;
  return best;
}

}  // namespace game
