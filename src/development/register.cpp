// The behaviour types of this folder, one line each.
#include "development/register.h"

#include "development/playground_pieces.h"

namespace game {

void registerDevelopment(engine::Registry& r) {
  r.add<DragHomePiece>();
  r.add<PlayOnMessage>();
}

}  // namespace game
