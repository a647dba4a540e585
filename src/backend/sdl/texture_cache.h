#pragma once
// The painter's pictures as textures, by what they are made of:
// - bitmaps (PNG, JPEG) by content path, decoded once and kept;
// - SVG rasters by (content path, edge): an SVG is rasterised at the edge it is drawn at
//   (svgEdgeFor), and a cached raster up to twice as fine is drawn instead of a new one;
// - runtime images (downloaded pixels) by id, made again when their pixels change.
// SVG rasters and runtime textures not drawn for 600 frames are freed (evictStale). A picture
// that cannot be loaded gets one diagnostic line and is not tried again.
//
// On a miss the cache first takes the raster of exactly that edge from what was prepared
// ahead (setPrepared; a bitmap: edge 0), so what is drawn is the same whether or not it was
// prepared; with stand-ins on (stand_ins.h) an SVG raster missing from both may be drawn
// from a coarser one meanwhile.
//
// Use on the renderer's thread.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "backend/sdl/painter_figures.h"
#include "backend/sdl/stand_ins.h"
#include "backend/sdl/view_transform.h"
#include "engine/draw_list.h"

namespace engine::sdl {

class OnceLog;
class PreparedRasters;

/// Pixels of downloaded images, by id; null when the id is unknown.
using ImageLookup = std::function<const RuntimeImage*(std::uint64_t id)>;

class TextureCache {
 public:
  /// A texture and how its pixels relate to the image's pixels.
  struct Pixels {
    SDL_Texture* texture = nullptr;
    int imageWidth = 0, imageHeight = 0;  ///< image pixels (for SVG: declared size)
    float scaleX = 1, scaleY = 1;         ///< texture pixels per image pixel
  };

  /// `contentDir` is prefixed to content paths. What it makes itself is counted in `work`.
  TextureCache(SDL_Renderer* renderer, std::string contentDir, OnceLog& log, PainterWork& work);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  void setPrepared(PreparedRasters* prepared) { prepared_ = prepared; }
  StandIns& standIns() { return standIns_; }
  const StandIns& standIns() const { return standIns_; }

  /// Frame numbers start at 1; textures drawn are marked with the frame.
  void startFrame(std::uint64_t frame);
  /// The texture to draw `sprite` with through `view`; false when there is none (the
  /// picture cannot be loaded, or a runtime image has no pixels).
  bool pixelsFor(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view, Pixels* out);
  /// Frees the SVG rasters and runtime textures not drawn for 600 frames.
  void evictStale();

  /// Whether drawing `path` at raster edge `edge` would use a cached raster (one of that
  /// edge up to twice as fine).
  bool hasRaster(const std::string& path, int edge) const;
  bool hasBitmap(const std::string& path) const;
  /// Frees the SVG rasters last drawn before frame `since` that `keep` (path, edge) does not
  /// want; returns the bytes freed.
  std::size_t dropRastersDrawnBefore(std::uint64_t since, const std::function<bool(const std::string&, int)>& keep);
  /// SVG rasterisations made here (in the frame that drew them).
  std::uint64_t rastersMade() const { return rastersMade_; }
  /// Forgets every texture (after the renderer lost them).
  void drop();
  void addHeld(HeldTextures* held) const;

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;            ///< frame number
    const RuntimeImage* source = nullptr;  ///< runtime images: the pixels it was made of
  };
  /// Orders (path, edge) keys and compares them with (string_view, edge) probes, so a
  /// lookup copies no path.
  struct SvgKeyLess {
    using is_transparent = void;
    using Probe = std::pair<std::string_view, int>;
    static Probe probe(const std::pair<std::string, int>& k) { return {k.first, k.second}; }
    static Probe probe(const Probe& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return probe(a) < probe(b);
    }
  };
  using SvgRasters = std::map<std::pair<std::string, int>, Texture, SvgKeyLess>;  ///< by (path, edge)

  bool bitmap(const std::string& path, Pixels* out);
  bool svg(const SpriteItem& sprite, const ViewTransform& view, Pixels* out);
  bool runtime(std::uint64_t id, const ImageLookup& images, Pixels* out);
  bool svgNaturalSize(const std::string& path, int* width, int* height);
  SDL_Surface* rasteriseSvg(const std::string& path, int edge);
  /// On a miss of (path, edge) with stand-ins on: the cached raster to draw meanwhile (made
  /// now if need be), or svgRasters_.end() when the sharp one is to be made now.
  SvgRasters::iterator standInFor(const std::string& path, int edge, int imageWidth, int imageHeight);
  /// Makes `out` from a loaded surface (null: loading failed) and frees the surface; false,
  /// with `path` marked failed and one diagnostic line, when there is no texture.
  bool adopt(const std::string& path, SDL_Surface* surface, Texture& out);

  SDL_Renderer* renderer_;
  std::string contentDir_;
  OnceLog& log_;
  PainterWork& work_;
  PreparedRasters* prepared_ = nullptr;
  StandIns standIns_;
  std::uint64_t frame_ = 0;
  std::uint64_t rastersMade_ = 0;

  std::unordered_map<std::string, Texture> bitmaps_;  ///< path -> texture
  SvgRasters svgRasters_;
  std::unordered_map<std::string, std::pair<int, int>> svgNatural_;  ///< path -> size
  std::unordered_map<std::uint64_t, Texture> runtimeImages_;
  std::unordered_set<std::string> failed_;  ///< paths that could not be loaded
};

}  // namespace engine::sdl
