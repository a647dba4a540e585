#pragma once
// Pictures made of downloaded images.
#include <memory>

#include "platform/assets.h"
#include "platform/downloads.h"

namespace game {

/// The image's pixels as a runtime image with an id of its own (unique in the process).
std::shared_ptr<const engine::RuntimeImage> toRuntimeImage(const engine::Image& image);

/// Regions of a four-game picture in image pixels, origin at the lower left; halves rounded
/// down.
engine::PixelRect upperLeftQuarter(int w, int h);
engine::PixelRect upperRightQuarter(int w, int h);
engine::PixelRect lowerLeftQuarter(int w, int h);
engine::PixelRect lowerRightQuarter(int w, int h);

}  // namespace game
