#pragma once
// Paints a frame's DrawList with one SDL_Renderer. The window and the offscreen renderer
// share it, so a headless screenshot shows what the window shows.
//
// Mapping: the camera's view rectangle, centre ± (halfHeight * aspect, halfHeight), keeps its
// shape on an output of any shape: one scale, as large as fits, centred (engine/view_fit.h);
// world y goes up, pixel y goes down. The bands beside the view show no world: drawing is
// cut at the view's edges, except for a sprite that spans the whole view (a backdrop, a
// dimming veil), which is drawn whole and continued to the output's edges by its edge pixels
// (never stretched), in its turn among the items. Screen texts are placed in the view.
//
// Not thread-safe: use it on the thread that owns the renderer (SDL's main thread).
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/draw_list.h"
#include "engine/view_fit.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

/// Pixels of downloaded images, by id; null when the id is unknown.
using ImageLookup = std::function<const RuntimeImage*(std::uint64_t id)>;

/// Comic Neue Bold when installed, otherwise DejaVu Sans Bold.
std::string defaultFontPath();

/// Edge length in pixels at which an SVG whose on-screen longest side is `pixels` gets
/// rasterised: multiples of 32 up to 512, then steps of 1.25x, at most 4096.
int svgRasterBucket(float pixels);

/// Writes RGBA8 pixels (row 0 at the top) as an opaque PNG. Returns false and logs one
/// line when the file cannot be written.
bool writeOpaquePng(const std::uint8_t* rgba, int width, int height, int pitch,
                    const std::string& path);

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

class PreparedRasters;

class FramePainter {
 public:
  /// `contentDir` is prefixed to content paths; an empty `fontPath` means defaultFontPath().
  FramePainter(SDL_Renderer* renderer, std::string contentDir, std::string fontPath);
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  /// Clears with the camera background and draws the items in order (back to front).
  void draw(const DrawList& list, const ImageLookup& images, int outputWidth, int outputHeight);

  /// Forgets every texture (after the renderer lost them, SDL_RENDER_DEVICE_RESET).
  void dropTextures();

  /// SVG rasters and bitmaps made ahead of need (may be null). On a cache miss the painter
  /// takes the raster of exactly the edge it would make from there (a bitmap: edge 0), so
  /// what is drawn is the same whether or not it was prepared; otherwise it makes it as
  /// before.
  void setPrepared(PreparedRasters* prepared) { prepared_ = prepared; }

  /// Where a frame cannot make a large raster without being a long one (a page, which has no
  /// thread to make it on): an SVG raster that is neither cached nor prepared is made at once
  /// only while the frame has made fewer than `sharpPixels` pixels of them; past that it is
  /// drawn from a stand-in, a raster of the same picture at an eighth of the edge (64 times
  /// fewer pixels; a quarter in the very first frame, 16 times fewer) or a coarser one
  /// already cached, scaled to the same place, until the prepared rasters hand over the sharp
  /// one (standInsWanted() tells what to prepare). One not prepared within kStandInPatience
  /// frames is made at once after all. Off by default (0): every frame is made sharp, as the
  /// desktop's are.
  void useStandIns(std::size_t sharpPixels) { standInSharpPixels_ = sharpPixels; }
  /// A sharp raster a stand-in is drawn for.
  struct StandIn {
    std::string path;
    int edge = 0;
    int imageWidth = 0, imageHeight = 0;
  };
  /// The sharp rasters wanted for the stand-ins drawn lately (in the last kStandInPatience
  /// frames), most needed first.
  std::vector<StandIn> standInsWanted() const;
  /// Changes whenever a stand-in is first drawn or replaced, so that what is prepared can be
  /// composed again.
  std::uint64_t standInsChanged() const { return standInsChanged_; }
  /// Frames a stand-in waits for its sharp raster to be prepared before the painter makes it.
  static constexpr std::uint64_t kStandInPatience = 30;
  /// A stand-in's edge is the sharp raster's divided by this; in the first frame by the
  /// second (nothing coarser is cached yet, and it is what the player first sees).
  static constexpr int kStandInDivisor = 8, kFirstStandInDivisor = 4;
  /// Whether drawing `path` at raster edge `edge` would use a cached raster (one of that
  /// edge up to twice as fine), so nothing needs preparing for it.
  bool hasRaster(const std::string& path, int edge) const;
  /// Whether the bitmap `path` (PNG, JPEG) is loaded.
  bool hasBitmap(const std::string& path) const;
  /// Makes the texture of `text` as drawing it through `view` would, before it is drawn (the
  /// text cache keeps it as the frame that draws it would). True when a texture was made;
  /// false when it was cached already or draws nothing.
  bool makeTextAhead(const TextItem& text, const ViewTransform& view);
  /// SVG rasterisations the painter has made itself (in the frame that drew them).
  std::uint64_t rastersMade() const { return rastersMade_; }
  /// What draw() has made itself, since the painter was made (read-only; for measurements of
  /// where a long frame's time went).
  struct OwnWork {
    std::uint64_t rasterPixels = 0;  ///< of its SVG rasterisations
    double rasterMs = 0;
    std::uint64_t texts = 0;  ///< text textures rendered with the font
    double textMs = 0;
    std::uint64_t standInsGivenUp = 0;  ///< sharp rasters made at once after a stand-in waited
  };
  const OwnWork& ownWork() const { return ownWork_; }
  /// Frames drawn so far (the first is 1).
  std::uint64_t framesDrawn() const { return frame_; }
  /// Frees the SVG rasters last drawn before frame `since` that `keep` (path, edge) does not
  /// want, and returns the bytes freed. For a memory bound: what the running scene draws
  /// stays.
  std::size_t dropRastersDrawnBefore(std::uint64_t since, const std::function<bool(const std::string&, int)>& keep);

  /// The textures held now and their pixel memory (4 bytes a pixel). Read-only; for
  /// measurements.
  struct TextureMemory {
    std::size_t textures = 0;
    std::size_t bytes = 0;
  };
  TextureMemory textureMemory() const;

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;  ///< frame number
    const RuntimeImage* source = nullptr;  ///< runtime images: the pixels it was made of
  };
  /// A texture and how its pixels relate to the image's pixels.
  struct ImagePixels {
    SDL_Texture* texture = nullptr;
    int imageWidth = 0, imageHeight = 0;  ///< image pixels (for SVG: declared size)
    float scaleX = 1, scaleY = 1;         ///< texture pixels per image pixel
  };
  struct TextKey {
    std::string text;
    int pixelSize;
    std::uint32_t fill;     ///< RGB, alpha applied at draw time
    std::uint32_t outline;  ///< RGBA, 0 = none
    int align;
    bool operator==(const TextKey&) const = default;
  };
  /// A TextKey with a borrowed text: the cache is looked up without copying the text.
  struct TextKeyView {
    std::string_view text;
    int pixelSize;
    std::uint32_t fill;
    std::uint32_t outline;
    int align;
  };
  struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKey& k) const;
    std::size_t operator()(const TextKeyView& k) const;
  };
  struct TextKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::string_view(a.text) == std::string_view(b.text) && a.pixelSize == b.pixelSize &&
             a.fill == b.fill && a.outline == b.outline && a.align == b.align;
    }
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
  struct TextEntry {
    TextKey key;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };

  /// `intoBands`: the sprite spans the view; it is continued to the output's edges.
  void drawSprite(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                  bool intoBands = false);
  /// Draws the bands' part of a sprite spanning the view: its edge texels repeated out to the
  /// output's edges (`quad` as drawn).
  void continueIntoBands(SDL_Texture* texture, int textureWidth, int textureHeight, const SDL_Vertex (&quad)[4],
                         const ViewTransform& view);
  void drawText(const TextItem& text, const ViewTransform& view);
  /// The cache key, anchor point and horizontal stretch `text` is drawn with; false when it
  /// draws nothing.
  bool textKeyFor(const TextItem& text, const ViewTransform& view, TextKeyView* key, SDL_FPoint* anchorAt,
                  float* stretchX);
  bool pixelsFor(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                 ImagePixels* out);
  bool bitmap(const std::string& path, ImagePixels* out);
  bool svg(const SpriteItem& sprite, const ViewTransform& view, ImagePixels* out);
  bool runtime(std::uint64_t id, const ImageLookup& images, ImagePixels* out);
  bool svgNaturalSize(const std::string& path, int* width, int* height);
  SDL_Surface* rasteriseSvg(const std::string& path, int edge);
  /// On a cache miss of (path, edge) with stand-ins on: the cached raster to draw meanwhile
  /// (made now if need be), or svgRasters_.end() when the sharp one is to be made now.
  SvgRasters::iterator standInFor(const std::string& path, int edge, int imageWidth, int imageHeight);
  SDL_Texture* makeTexture(SDL_Surface* surface);
  /// Makes `out` from a loaded surface (null: loading failed) and frees the surface; false,
  /// with `path` marked failed and one diagnostic line, when there is no texture.
  bool adopt(const std::string& path, SDL_Surface* surface, Texture& out);
  bool ensureFont();
  const TextEntry* textTexture(const TextKeyView& key);
  void reportOnce(const std::string& key, const std::string& line);
  void evictStale();
  void dropOwnTextures();
  std::string fullPath(const std::string& contentPath) const;

  SDL_Renderer* renderer_;
  std::string contentDir_;
  std::string fontPath_;
  TTF_Font* font_ = nullptr;
  bool fontFailed_ = false;
  float lineSkipPerPixel_ = 1.2f;  ///< line height / font pixel size of the font
  std::uint64_t frame_ = 0;

  std::unordered_map<std::string, Texture> bitmaps_;                 ///< path -> texture
  SvgRasters svgRasters_;
  std::unordered_map<std::string, std::pair<int, int>> svgNatural_;  ///< path -> size
  std::unordered_map<std::uint64_t, Texture> runtimeImages_;
  std::unordered_set<std::string> failed_;    ///< paths that could not be loaded
  std::unordered_set<std::string> reported_;  ///< diagnostics already written

  std::list<TextEntry> texts_;  ///< most recently used first
  std::unordered_map<TextKey, std::list<TextEntry>::iterator, TextKeyHash, TextKeyEqual> textIndex_;

  bool libsAcquired_ = false;
  PreparedRasters* prepared_ = nullptr;
  std::uint64_t rastersMade_ = 0;
  OwnWork ownWork_;
  bool drawing_ = false;  ///< inside draw()

  struct StandInState {
    int imageWidth = 0, imageHeight = 0;
    std::uint64_t firstDrawn = 0, lastDrawn = 0;  ///< frame numbers
  };
  std::size_t standInSharpPixels_ = 0;  ///< 0: no stand-ins
  std::size_t sharpPixelsThisFrame_ = 0;
  std::map<std::pair<std::string, int>, StandInState> standIns_;  ///< (path, sharp edge)
  std::uint64_t standInsChanged_ = 0;
};

}  // namespace engine::sdl
