#pragma once
// Assets that fields refer to: pictures (sprites), sound clips and templates for copies.
#include <memory>
#include <string>

#include "engine/draw_list.h"
#include "engine/math.h"
#include "engine/refs.h"

namespace engine {

/// A picture: a region of an image with a pivot, at some pixels per world unit.
/// Content pictures name their image by content path; downloaded ones hold their pixels.
struct Sprite {
  std::string path;                               ///< "art/shirt.svg"; empty for runtime images
  std::shared_ptr<const RuntimeImage> runtime;    ///< downloaded pixels, or null
  int imageWidth = 0, imageHeight = 0;            ///< whole image, pixels
  PixelRect region;                               ///< origin at the lower left corner
  Vec2 pivot{0.5f, 0.5f};                         ///< fraction of the region
  float pixelsPerUnit = 100;

  bool empty() const { return path.empty() && !runtime; }
  /// World size of the picture at scale 1.
  Vec2 worldSize() const { return {region.w / pixelsPerUnit, region.h / pixelsPerUnit}; }
  /// Text form for dumps: the path, or "runtime:<id>[x,y,w,h]".
  std::string describe() const;

  /// A picture of a downloaded image's region (pivot at its centre, 100 pixels per unit).
  static Sprite fromImage(std::shared_ptr<const RuntimeImage> image, PixelRect region);
  /// The whole downloaded image.
  static Sprite fromImage(std::shared_ptr<const RuntimeImage> image);
};

/// A sound clip, by content path ("sounds/pop.ogg"). Empty: no clip set.
struct Clip {
  std::string path;
  bool empty() const { return path.empty(); }
};

/// A template object that copies are made of ("@ShirtHung" in scene files).
struct Template {
  Ref<Object> ref{"template"};
  explicit operator bool() const { return static_cast<bool>(ref); }
};

}  // namespace engine
