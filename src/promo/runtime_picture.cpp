#include "promo/runtime_picture.h"

#include <atomic>

namespace game {

std::shared_ptr<const engine::RuntimeImage> toRuntimeImage(const engine::Image& image) {
  static std::atomic<std::uint64_t> lastId{0};
  auto out = std::make_shared<engine::RuntimeImage>();
  out->id = ++lastId;
  out->width = image.width;
  out->height = image.height;
  out->rgba = image.rgba;
  return out;
}

engine::PixelRect upperLeftQuarter(int w, int h) { return {0, h / 2, w / 2, h / 2}; }
engine::PixelRect upperRightQuarter(int w, int h) { return {w / 2, h / 2, w / 2, h / 2}; }
engine::PixelRect lowerLeftQuarter(int w, int h) { return {0, 0, w / 2, h / 2}; }
engine::PixelRect lowerRightQuarter(int w, int h) { return {w / 2, 0, w / 2, h / 2}; }

}  // namespace game
