#pragma once
// The world-to-pixel mapping of one frame, and the raster edge an SVG is made at through it.
//
// The camera's view rectangle, centre ± (halfHeight * aspect, halfHeight), keeps its shape on
// an output of any shape: one scale, as large as fits, centred (engine/view_fit.h); world y
// goes up, pixel y goes down.
#include <SDL2/SDL.h>

#include "engine/draw_list.h"
#include "engine/view_fit.h"

namespace engine::sdl {

/// Edge length in pixels at which an SVG whose on-screen longest side is `pixels` gets
/// rasterised: multiples of 32 up to 512, then steps of 1.25x, at most 4096.
int svgRasterBucket(float pixels);

/// The world-to-pixel transform of one frame.
struct ViewTransform {
  float left = 0, top = 0;       ///< world coordinates of the output's upper left corner
  float scaleX = 1, scaleY = 1;  ///< pixels per world unit (the same on both axes)
  ScreenRect view;               ///< where the camera's view lies in the output, in pixels
  bool bands = false;            ///< the view leaves bands: the output is not of its shape
  SDL_FPoint toPixels(Vec2 world) const {
    return {(world.x - left) * scaleX, (top - world.y) * scaleY};
  }
  /// False when the camera cannot be mapped (zero or negative extent).
  static bool make(const CameraView& camera, int outputWidth, int outputHeight, ViewTransform* out);
};

/// The raster edge at which the painter makes an SVG drawn `size` world units large (its
/// `region` of an image of imageWidth x imageHeight pixels) through `view`: fine enough on both
/// axes, then bucketed (svgRasterBucket). What prepares pictures ahead asks the same, so both
/// make the same raster.
int svgEdgeFor(Vec2 size, PixelRect region, int imageWidth, int imageHeight, const ViewTransform& view);

}  // namespace engine::sdl
