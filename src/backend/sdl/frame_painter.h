#pragma once
// Paints a frame's DrawList with one SDL_Renderer. The window and the offscreen renderer
// share it, so a headless screenshot shows what the window shows.
//
// The view is mapped as view_transform.h says; the bands beside it show no world but what
// spans the view (view_bands.h). Sprites are drawn from the texture cache (texture_cache.h,
// with its stand-ins: stand_ins.h), texts from the text cache (text_cache.h); screen texts
// are placed in the view. The painter starts SDL_image and SDL_ttf while any painter lives.
//
// Not thread-safe: use it on the thread that owns the renderer (SDL's main thread).
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/sdl/once_log.h"
#include "backend/sdl/painter_figures.h"
#include "backend/sdl/stand_ins.h"
#include "backend/sdl/text_cache.h"
#include "backend/sdl/texture_cache.h"
#include "backend/sdl/view_transform.h"
#include "engine/draw_list.h"

namespace engine::sdl {

class PreparedRasters;

class FramePainter {
 public:
  /// `contentDir` is prefixed to content paths; an empty `fontPath` means defaultFontPath().
  FramePainter(SDL_Renderer* renderer, std::string contentDir, std::string fontPath);
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  /// Clears with the camera background and draws the items in order (back to front).
  void draw(const DrawList& list, const ImageLookup& images, int outputWidth, int outputHeight);

  /// Forgets every texture (after the renderer lost them, SDL_RENDER_DEVICE_RESET), the
  /// prepared ones too.
  void dropTextures();

  /// SVG rasters and bitmaps made ahead of need (may be null). On a cache miss the painter
  /// takes the raster of exactly the edge it would make from there (a bitmap: edge 0), so
  /// what is drawn is the same whether or not it was prepared; otherwise it makes it as
  /// before.
  void setPrepared(PreparedRasters* prepared) {
    prepared_ = prepared;
    textures_.setPrepared(prepared);
  }

  /// Draws from stand-ins past `sharpPixels` of sharp SVG raster made in a frame (stand_ins.h;
  /// with a prepared set only). Off by default (0): every frame is made sharp, as the
  /// desktop's are.
  void useStandIns(std::size_t sharpPixels) { textures_.standIns().setBudget(sharpPixels); }
  using StandIn = SharpRaster;
  /// The sharp rasters wanted for the stand-ins drawn lately, most needed first.
  std::vector<StandIn> standInsWanted() const { return textures_.standIns().wanted(); }
  /// Changes whenever a stand-in is first drawn or replaced, so that what is prepared can be
  /// composed again.
  std::uint64_t standInsChanged() const { return textures_.standIns().changed(); }
  static constexpr std::uint64_t kStandInPatience = StandIns::kPatience;
  /// Makes at most `perFrame` new texts in a frame (0: off, every text is made in the frame
  /// that first draws it, as the desktop's are). A text past that share is left out of the
  /// frame and made in one of the next, in the order the frames draw them, so a frame that
  /// first shows many texts (a popup) is not a long one on a page.
  void useTextShare(int perFrame) { textShare_ = perFrame; }
  static constexpr int kStandInDivisor = StandIns::kDivisor, kFirstStandInDivisor = StandIns::kFirstDivisor;
  /// Whether drawing `path` at raster edge `edge` would use a cached raster (one of that
  /// edge up to twice as fine), so nothing needs preparing for it.
  bool hasRaster(const std::string& path, int edge) const { return textures_.hasRaster(path, edge); }
  /// Whether the bitmap `path` (PNG, JPEG) is loaded.
  bool hasBitmap(const std::string& path) const { return textures_.hasBitmap(path); }
  /// Makes the texture of `text` as drawing it through `view` would, before it is drawn (the
  /// text cache keeps it as the frame that draws it would). True when a texture was made;
  /// false when it was cached already or draws nothing.
  bool makeTextAhead(const TextItem& text, const ViewTransform& view);
  /// SVG rasterisations the painter has made itself (in the frame that drew them).
  std::uint64_t rastersMade() const { return textures_.rastersMade(); }
  /// What draw() has made itself, since the painter was made (read-only; for measurements of
  /// where a long frame's time went).
  using OwnWork = PainterWork;
  const OwnWork& ownWork() const { return work_; }
  /// Frames drawn so far (the first is 1).
  std::uint64_t framesDrawn() const { return frame_; }
  /// Frees the SVG rasters last drawn before frame `since` that `keep` (path, edge) does not
  /// want, and returns the bytes freed. For a memory bound: what the running scene draws
  /// stays.
  std::size_t dropRastersDrawnBefore(std::uint64_t since, const std::function<bool(const std::string&, int)>& keep) {
    return textures_.dropRastersDrawnBefore(since, keep);
  }

  /// The textures held now and their pixel memory (4 bytes a pixel). Read-only; for
  /// measurements.
  using TextureMemory = HeldTextures;
  TextureMemory textureMemory() const;

 private:
  /// SDL_image and SDL_ttf, started while any painter holds them (declared first: the
  /// caches close their textures and font before they stop).
  struct Libraries {
    Libraries();
    ~Libraries();
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
  };

  /// `intoBands`: the sprite spans the view; it is continued to the output's edges.
  void drawSprite(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                  bool intoBands = false);
  void drawText(const TextItem& text, const ViewTransform& view);

  Libraries libraries_;
  SDL_Renderer* renderer_;
  OnceLog log_;
  PainterWork work_;
  TextureCache textures_;
  TextCache texts_;
  PreparedRasters* prepared_ = nullptr;
  std::uint64_t frame_ = 0;
  int textShare_ = 0;
  int newTextsThisFrame_ = 0;
  bool drawing_ = false;  ///< inside draw()
};

}  // namespace engine::sdl
