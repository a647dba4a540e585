#pragma once
// One content picture drawn whole over the game (the test ads, the turn picture), for the
// frame's draw list in the world camera's coordinates.
#include "engine/content.h"
#include "engine/draw_list.h"

namespace engine {

/// Appends `path` (its whole image) at `centre`, `size` world units large; nothing when the
/// picture's size cannot be read (the content check reports missing pictures).
inline void appendPicture(DrawList& list, const Content& content, const char* path, Vec2 centre, Vec2 size,
                          Color tint = {}, float rotationDeg = 0) {
  auto image = content.imageSize(path);
  if (!image) return;
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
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

}  // namespace engine
