/*
 * Computes four equal regions by integer halving; a 5 by 5 image gives 2 by 2 quarters, leaving
 * out the last column and top row.
 */
#include "promo/runtime_picture.h"

namespace game {

engine::PixelRect upperLeftQuarter(int w, int h) { return {0, h / 2, w / 2, h / 2}; }
engine::PixelRect upperRightQuarter(int w, int h) { return {w / 2, h / 2, w / 2, h / 2}; }
engine::PixelRect lowerLeftQuarter(int w, int h) { return {0, 0, w / 2, h / 2}; }
engine::PixelRect lowerRightQuarter(int w, int h) { return {w / 2, 0, w / 2, h / 2}; }

}  // namespace game
