#pragma once
// One content picture drawn whole over the game (the test ads, the turn picture), for the
// frame's draw list in the world camera's coordinates.
#include "engine/content.h"
#include "engine/draw_list.h"

namespace app {

/// Appends `path` (its whole image) at `centre`, `size` world units large; nothing when the
/// picture's size cannot be read (the content check reports missing pictures).
inline void appendPicture(engine::DrawList& list, const engine::Content& content, const char* path, engine::Vec2 centre,
                          engine::Vec2 size, engine::Color tint = {}, float rotationDeg = 0) {
  auto image = content.imageSize(path);
  if (!image) return;
  engine::DrawItem item;
  item.kind = engine::DrawItem::Kind::Sprite;
  item.sprite.image.path = path;
  item.sprite.image.imageWidth = image->first;
  item.sprite.image.imageHeight = image->second;
  item.sprite.region = {0, 0, image->first, image->second};
  item.sprite.centre = centre;
  item.sprite.size = size;
  item.sprite.tint = tint;
  item.sprite.rotationDeg = rotationDeg;
  list.items.push_back(std::move(item));
}

}  // namespace app
