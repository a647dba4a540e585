#pragma once
// The drag gesture every drag piece of the game shares: the press offset, following the
// pointer, and the straight glide home. Each piece states where it differs (when the glide
// starts, which layers, whether the order changes); those differences stay in the piece.
//
//   1. The pointer position is the pointer's screen position with depth -10, converted to
//      world coordinates by the main camera; press and drag use the same conversion, so a
//      carried piece keeps its depth.
//   2. Pressed: offset = piece position − pointer position; the glide stops.
//   3. Dragged: the piece goes to pointer position + offset.
//   5. Gliding: the piece moves in a straight line (x, y and depth together) toward its
//      target by at most speed × frame duration; within one step it lands exactly on it.
//   6. Two positions are equal when their squared distance is below 1e-10.
#include <optional>
#include <string>

#include "engine/world.h"

namespace game {

struct DragGesture {
  /// Step 1: where the pointer is in the world.
  static engine::Vec3 pointer(engine::World& w) { return w.pointerWorld(-10); }

  /// Step 2.
  static void press(engine::Object& piece, engine::Vec3& offset, bool& gliding) {
    offset = piece.position() - pointer(piece.world());
    gliding = false;
  }

  /// Step 3.
  static void follow(engine::Object& piece, const engine::Vec3& offset) {
    piece.setPosition(pointer(piece.world()) + offset);
  }

  /// Step 5: one frame of the glide toward `target` at `speed` world units per second.
  /// Returns whether the piece is now at the target (step 6).
  static bool glide(engine::Object& piece, engine::Vec3 target, float speed) {
    float step = speed * piece.world().deltaTime();
    engine::Vec3 p = engine::moveTowards(piece.position(), target, step);
    piece.setPosition(p);
    return engine::samePosition(p, target);
  }

  /// Draws the piece's own drawing on `layer`, with `order` when given (else unchanged).
  static void drawOn(engine::Object& piece, const std::string& layer, std::optional<int> order = std::nullopt) {
    engine::SpriteDrawing& d = piece.get<engine::SpriteDrawing>("sprite drawing").require();
    d.layer = layer;
    if (order) d.order = *order;
  }
};

}  // namespace game
