#pragma once
// What a frame shows, handed from the world to a backend's renderer (step 9 of the frame).
// The world fills one DrawList per frame; backends only read it. Everything is already
// sorted back to front: draw items in the order they are listed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

/// The orthographic view of the main camera. The view's world rectangle is
/// centre ± (halfHeight * aspect, halfHeight); it keeps its shape on any window, fitted at one
/// scale and centred (view_fit.h). The bands beside it show no world: a sprite that spans the
/// whole view (a backdrop, a dimming veil) is continued into them by its edge pixels, and
/// everything else is cut at the view's edges.
struct CameraView {
  Vec2 centre{0, 0};
  float halfHeight = 5.0f;
  float aspect = 5.0f / 3.0f;
  Color background{0.55f, 0.8f, 0.95f, 1};
};

/// Where the pixels of a picture come from.
struct ImageSource {
  /// Content-relative path ("art/shirt.svg", "art/photo.png"), or empty for a
  /// runtime image (downloaded), then `runtimeImage` identifies it.
  std::string path;
  std::uint64_t runtimeImage = 0;
  int imageWidth = 0;   ///< full image size in pixels (for SVG: its declared size)
  int imageHeight = 0;
};

/// One textured quad.
struct SpriteItem {
  ImageSource image;
  PixelRect region;      ///< pixels of the image, origin at the lower left corner
  Vec2 centre;           ///< world position of the quad's centre
  Vec2 size;             ///< world size of the quad (already scaled), may be negative (mirrored)
  float rotationDeg = 0; ///< counter-clockwise
  Color tint;            ///< multiplies the pixels; a = opacity
  /// Pixel size at which an SVG should be rasterised for this frame (the quad's on-screen
  /// size is computed by the backend; this is the size at 1:1 world-to-pixel ratio).
};

/// A text drawn either in the world (labels) or on the screen (screen texts).
struct TextItem {
  std::string text;
  bool screenSpace = false;
  /// World: position of the anchor in world units. Screen: position as a fraction of the
  /// view (0,0 = its lower left corner, 1,1 = its upper right), so a screen text keeps its
  /// place over the world on any window.
  Vec2 position;
  /// World: height of a line in world units. Screen: font size in pixels.
  float size = 1;
  Color color{0, 0, 0, 1};
  Color outline{1, 1, 1, 0};  ///< a = 0: no outline
  /// 0 = left, 0.5 = centre, 1 = right (horizontal); the same for vertical (0 = bottom).
  Vec2 anchor{0.5f, 0.5f};
  bool bold = true;
};

struct DrawItem {
  enum class Kind { Sprite, Text } kind = Kind::Sprite;
  SpriteItem sprite;
  TextItem text;
};

struct DrawList {
  CameraView camera;
  std::vector<DrawItem> items;  ///< back to front
};

/// Pixels of a runtime image (downloads), RGBA8, row 0 at the top, rows packed.
struct RuntimeImage {
  std::uint64_t id = 0;  ///< unique in the process (the painter keeps textures by it); 0: none yet
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

/// A fresh runtime image id: never 0, never given twice in a process. Thread-safe.
std::uint64_t newRuntimeImageId();

}  // namespace engine
