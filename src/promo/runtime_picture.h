#pragma once
// Pictures made of downloaded images: a download hands over its picture as a runtime image,
// drawn as it is (no copy); these are the regions of a four-game picture.
#include "engine/assets.h"

namespace game {

/// Regions of a four-game picture in image pixels, origin at the lower left; halves rounded
/// down.
engine::PixelRect upperLeftQuarter(int w, int h);
engine::PixelRect upperRightQuarter(int w, int h);
engine::PixelRect lowerLeftQuarter(int w, int h);
engine::PixelRect lowerRightQuarter(int w, int h);

}  // namespace game
