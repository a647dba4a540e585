/*
 * Looks up component types and their fields and operations by exact name, and builds and describes
 * sprites whose picture comes from a path or from an image in memory.
 */
#include "engine/registry.h"

#include <atomic>

#include "engine/world.h"

namespace engine {

const FieldSpec* ComponentType::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationSpec* ComponentType::op(const std::string& n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// Built-ins are searched first, so they win over a behaviour of the same name; between behaviours,
// the first added wins.
const ComponentType* Registry::find(const std::string& name) const {
  for (const ComponentType* t : builtInTypes())
    if (t->name == name) return t;
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

// ---- Sprite ----

std::uint64_t newRuntimeImageId() {
  static std::atomic<std::uint64_t> last{0};
  // The first id is 1, which leaves 0 for describe() to show when there is neither path nor image.
  return ++last;
}

std::string Sprite::describe() const {
  std::string s = path.empty() ? "runtime:" + std::to_string(runtime ? runtime->id : 0) : path;
  // A 64x32 picture cut to its left half gets "[0,0,32,32]" appended; a whole picture gets
  // nothing.
  if (region.x != 0 || region.y != 0 || region.w != imageWidth || region.h != imageHeight)
    s += "[" + std::to_string(region.x) + "," + std::to_string(region.y) + "," + std::to_string(region.w) + "," +
         std::to_string(region.h) + "]";
  return s;
}

Sprite Sprite::fromImage(std::shared_ptr<const RuntimeImage> image, PixelRect region) {
  Sprite s;
  s.imageWidth = image ? image->width : 0;
  s.imageHeight = image ? image->height : 0;
  // Moved only after the size is read, since the move empties `image`.
  s.runtime = std::move(image);
  s.region = region;
  s.pivot = {0.5f, 0.5f};
  s.pixelsPerUnit = 100;
  return s;
}

Sprite Sprite::fromImage(std::shared_ptr<const RuntimeImage> image) {
  PixelRect r{0, 0, image ? image->width : 0, image ? image->height : 0};
  return fromImage(std::move(image), r);
}

}  // namespace engine
