#include "backend/sdl/view_transform.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

constexpr int kSvgEdgeMax = 4096;

}  // namespace

int svgRasterBucket(float pixels) {
  if (!(pixels > 32.0f)) return 32;  // also NaN
  if (pixels <= 512.0f) return static_cast<int>(std::ceil(pixels / 32.0f)) * 32;
  int edge = 512;
  while (edge < pixels && edge < kSvgEdgeMax) edge = static_cast<int>(std::ceil(edge * 1.25));
  return std::min(edge, kSvgEdgeMax);
}

bool ViewTransform::make(const CameraView& camera, int outputWidth, int outputHeight, ViewTransform* out) {
  const float halfWidth = camera.halfHeight * camera.aspect;
  if (!(camera.halfHeight > 0) || !(halfWidth > 0) || outputWidth <= 0 || outputHeight <= 0) return false;
  const ScreenRect view = fitView(outputWidth, outputHeight, camera.aspect);
  const float scale = view.width / (2 * halfWidth);
  out->scaleX = out->scaleY = scale;
  out->left = camera.centre.x - halfWidth - view.x / scale;
  out->top = camera.centre.y + camera.halfHeight + view.y / scale;
  out->view = view;
  // Less than half a pixel left over is no band.
  out->bands = view.width < outputWidth - 0.5f || view.height < outputHeight - 0.5f;
  return true;
}

int svgEdgeFor(Vec2 size, PixelRect region, int imageWidth, int imageHeight, const ViewTransform& view) {
  PixelRect r = region;
  if (r.w <= 0 || r.h <= 0) r = {0, 0, imageWidth, imageHeight};
  // On-screen pixels per image pixel; the raster must be at least that fine on both axes.
  const float perPixel = std::max(std::abs(size.x) * view.scaleX / r.w, std::abs(size.y) * view.scaleY / r.h);
  return svgRasterBucket(perPixel * std::max(imageWidth, imageHeight));
}

}  // namespace engine::sdl
