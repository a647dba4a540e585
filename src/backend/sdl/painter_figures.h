#pragma once
// What the painter counts of its own work and holds, for measurements (read-only figures;
// nothing is decided by them).
#include <cstddef>
#include <cstdint>

namespace engine::sdl {

/// What the painter's frames have made themselves since it was made.
struct PainterWork {
  std::uint64_t rasterPixels = 0;  ///< of its SVG rasterisations
  double rasterMs = 0;
  std::uint64_t texts = 0;  ///< text textures rendered with the font
  double textMs = 0;
  std::uint64_t standInsGivenUp = 0;  ///< sharp rasters made at once after a stand-in waited
};

/// The pixel memory of a texture of width x height (4 bytes a pixel).
inline std::size_t textureBytes(int width, int height) {
  return static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0) * 4;
}

/// Textures held and their pixel memory.
struct HeldTextures {
  std::size_t textures = 0;
  std::size_t bytes = 0;
  void add(int width, int height) {
    ++textures;
    bytes += textureBytes(width, height);
  }
};

}  // namespace engine::sdl
