#pragma once
// Which SVG rasters are drawn from a stand-in while their sharp raster is prepared, where a
// frame cannot make a large raster without being a long one (a page, which has no thread to
// make it on).
//
// With a budget of `sharpPixels` a frame (0: off, every raster is made sharp at once), a
// sharp raster that is neither cached nor prepared is made at once only while the frame has
// made fewer pixels of them than that; past it the picture is drawn from a stand-in (the
// same picture at standInEdge(), or a coarser raster already cached) until the prepared
// rasters hand over the sharp one. A sharp raster not prepared within kPatience frames is made
// at once after all. The texture cache asks on each miss; what prepares pictures ahead reads
// wanted() to know what to prepare first.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/sdl/painter_figures.h"

namespace engine::sdl {

class PreparedRasters;

/// A sharp raster a stand-in is drawn for.
struct SharpRaster {
  std::string path;
  int edge = 0;
  int imageWidth = 0, imageHeight = 0;
};

class StandIns {
 public:
  /// Frames a stand-in waits for its sharp raster to be prepared before it is made at once.
  static constexpr std::uint64_t kPatience = 30;
  /// A stand-in's edge is the sharp raster's divided by this; in the first frame by the
  /// second (nothing coarser is cached yet, and it is what the player first sees).
  static constexpr int kDivisor = 8, kFirstDivisor = 4;

  explicit StandIns(PainterWork& work) : work_(work) {}

  void setBudget(std::size_t sharpPixels) { budget_ = sharpPixels; }
  bool on() const { return budget_ > 0; }
  /// Frame numbers start at 1.
  void startFrame(std::uint64_t frame) {
    frame_ = frame;
    sharpThisFrame_ = 0;
  }
  /// `pixels` of sharp raster made at once in this frame.
  void madeSharp(std::size_t pixels) { sharpThisFrame_ += pixels; }

  /// On a miss of the sharp raster (path, edge) with stand-ins on: whether a stand-in is to
  /// be drawn (true) or the sharp raster made now (false: it fits in the frame's budget, or
  /// it waited kPatience frames and `prepared` is not making it).
  bool drawStandIn(const std::string& path, int edge, int imageWidth, int imageHeight,
                   const PreparedRasters& prepared);
  /// The edge of a stand-in made now for a sharp raster of `edge`.
  int standInEdge(int edge) const;
  /// The sharp raster (path, edge) is cached now: no stand-in is drawn for it any more.
  void arrived(const std::string& path, int edge);

  /// The sharp rasters wanted for the stand-ins drawn lately (in the last kPatience frames),
  /// most needed first.
  std::vector<SharpRaster> wanted() const;
  /// Changes whenever a stand-in is first drawn or replaced.
  std::uint64_t changed() const { return changed_; }

 private:
  struct State {
    int imageWidth = 0, imageHeight = 0;
    std::uint64_t firstDrawn = 0, lastDrawn = 0;  ///< frame numbers
  };
  PainterWork& work_;
  std::size_t budget_ = 0;
  std::size_t sharpThisFrame_ = 0;
  std::uint64_t frame_ = 0;
  std::map<std::pair<std::string, int>, State> drawn_;  ///< (path, sharp edge)
  std::uint64_t changed_ = 0;
};

}  // namespace engine::sdl
