#pragma once
// SVG rasters made before they are drawn. Each wanted (path, edge) is rasterised to pixels by
// a job on the worker pool (svg_raster.h, the painter's own rasteriser) and handed back
// through a mailbox; the frame thread, which alone may make textures, turns the pixels into a
// texture a few rows at a time (a byte budget a frame, most needed first), so no frame pays
// for a whole scene's rasters or uploads. The painter takes a raster on a cache miss of
// exactly that edge (FramePainter::setPrepared); anything not ready by then it makes itself,
// as it always has.
//
// At most two jobs are under way at a time and at most two start in one frame (one where the
// frame thread makes them: rasteriseInFrames): the pool stays free for downloaded pictures,
// and a pool that runs its jobs at once (no threads) rasterises a couple of pictures a frame
// instead of all of them in one.
//
// Use on the renderer's thread (the frame thread); jobs touch only their own pixels.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Workers;
}

namespace engine::sdl {

class SvgBands;

class PreparedRasters {
 public:
  /// One raster wanted: the painter will draw `path` at raster edge `edge` (svgEdgeFor); edge
  /// 0 is a bitmap (PNG, JPEG), decoded as it is.
  struct Want {
    std::string path;                     ///< content path of an SVG
    int edge = 0;
    int imageWidth = 0, imageHeight = 0;  ///< its declared size (for the size it will take)
  };
  /// A texture handed to the painter, which owns it from then on.
  struct Taken {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };

  /// The bytes a raster wanted so will take (4 bytes a pixel of the picture fitted into edge
  /// x edge; a bitmap's at its size).
  static std::size_t expectedBytes(const Want& want);

  /// `contentDir` is prefixed to content paths. With no pool, nothing is prepared.
  PreparedRasters(SDL_Renderer* renderer, std::string contentDir, Workers* pool);
  ~PreparedRasters();
  PreparedRasters(const PreparedRasters&) = delete;
  PreparedRasters& operator=(const PreparedRasters&) = delete;

  /// The rasters wanted now, most needed first. They are taken in that order while what
  /// they hold (made or expected) stays within `boundBytes`; the rest, and every raster held
  /// that is no longer wanted, are dropped (a job under way finishes for nobody).
  void want(const std::vector<Want>& wants, std::size_t boundBytes);

  /// Once a frame, on the frame thread: takes in the finished pixels, starts the next jobs
  /// and makes textures of them, at most `uploadBytes` of pixels.
  void advance(std::size_t uploadBytes);

  /// Where there is no thread to rasterise on (a page): SVGs are rasterised on the frame
  /// thread in advance(), a band of rows at a time (svg_bands.h), about `pixels` pixels a
  /// frame, most needed first, so no frame pays for a whole picture. 0 (the default): each on
  /// the pool, whole.
  void rasteriseInFrames(std::size_t pixels) { framePixels_ = pixels; }

  /// On the painter's cache miss: the texture of exactly (path, edge) when its pixels are
  /// ready (the rest of its texture is made now if need be). False otherwise: it is dropped,
  /// and the painter rasterises it itself.
  bool take(const std::string& path, int edge, Taken* out);
  /// Where the painter draws a stand-in meanwhile (FramePainter::useStandIns): the texture of
  /// exactly (path, edge) when it is whole; otherwise false, and it goes on being made.
  bool takeIfMade(const std::string& path, int edge, Taken* out);

  /// Forgets the textures (the renderer lost them); their pixels are prepared again.
  void dropTextures();

  /// Memory held: pixels waiting, textures made, and the expected size of rasters under way
  /// (4 bytes a pixel).
  std::size_t bytes() const { return bytes_; }

  /// For tests and measurements.
  struct Counts {
    std::size_t held = 0;       ///< rasters wanted and held (queued, under way or made)
    std::size_t ready = 0;      ///< of those, with pixels or a texture
    std::size_t uploaded = 0;   ///< of those, with a whole texture
    std::size_t handedOver = 0; ///< taken by the painter so far
    std::size_t missed = 0;     ///< asked for before they were ready
  };
  Counts counts() const;
  /// Whether a raster of `path` (at any edge) is wanted and held.
  bool holds(const std::string& path) const;
  /// Whether the raster of `path` at `edge` is wanted and held, and has not failed.
  bool holds(const std::string& path, int edge) const;
  /// Jobs started and not yet taken in.
  std::size_t jobsUnderWay() const { return running_; }

  /// Milliseconds spent in advance() on the frame thread since it was made, by part
  /// (read-only; for measurements of where a frame's time went).
  struct Work {
    double startMs = 0;   ///< starting jobs (with a pool that runs them at once, the jobs themselves)
    double bandsMs = 0;   ///< rasterising bands in frames
    double uploadMs = 0;  ///< making textures of the pixels
  };
  const Work& work() const { return work_; }

  struct Mailbox;  ///< where jobs leave their pixels (shared with them)

 private:
  enum class State { Queued, Running, Ready, Failed };
  struct Item {
    State state = State::Queued;
    std::uint64_t serial = 0;          ///< tells this job's result from an earlier one's
    std::size_t expected = 0;          ///< bytes expected while queued or running
    SDL_Surface* pixels = nullptr;     ///< Ready: the raster (rows made into the texture given back, freed once it is whole)
    SDL_Texture* texture = nullptr;    ///< being made or made
    int rowsUploaded = 0;
    std::shared_ptr<SvgBands> bands;   ///< Running in frames: the raster being made
  };
  using Key = std::pair<std::string, int>;

  void collect();
  void startJobs();
  /// In frames: the next bands of the rasters under way, within framePixels_.
  void rasteriseBands();
  void upload(std::size_t budget);
  /// Makes rows of the item's texture, at most `budget` bytes (all of it when 0); false when
  /// the texture cannot be made (the item fails).
  bool uploadRows(Item& item, std::size_t budget, std::size_t* used);
  std::size_t held(const Item& item) const;
  void release(Item& item);
  void recount();
  /// Gives the item's whole texture to the painter and forgets the item.
  void handOver(std::map<Key, Item>::iterator it, Taken* out);

  SDL_Renderer* renderer_;
  std::string contentDir_;
  Workers* pool_;
  std::vector<std::uint32_t> textureFormats_;  ///< the renderer's, in its order
  std::shared_ptr<Mailbox> mailbox_;
  std::map<Key, Item> items_;
  std::vector<Key> order_;  ///< wanted, most needed first
  std::uint64_t nextSerial_ = 1;
  std::size_t running_ = 0;
  std::size_t bytes_ = 0;
  std::size_t handedOver_ = 0, missed_ = 0;
  std::size_t framePixels_ = 0;
  Work work_;
};

}  // namespace engine::sdl
