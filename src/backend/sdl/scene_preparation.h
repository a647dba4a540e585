#pragma once
// Makes the pictures of the scenes to come while a scene runs, so that the frame that switches
// scenes finds its textures made and no frame of a scene waits for a rasterisation.
//
// The frame after a scene has loaded, it reads from the running world what that scene can
// lead to (scene_exits.h) and what it may still show (scene_pictures.h: its hidden objects,
// its animation frames, its templates); each scene it leads to is built, detached, in a world
// of its own by a job on the worker pool, which lists that scene's pictures. From those it
// asks PreparedRasters for, most needed first:
//   0. the sharp rasters of the stand-ins the painter draws (a page: FramePainter::useStandIns),
//   1. the pictures each next scene shows in its first frame, with those of the objects its
//      first moments show (a popup that greets the player: ScenePictures::atStart, read with
//      the settings as they stand),
//   2. the other pictures held by the next scenes' active objects,
// and then, all within kLaterShare, what only a later event shows:
//   3. the running scene's pictures held by its active objects, not drawn yet,
//   4. the bitmaps that may show over any scene (alsoOverScenes),
//   5. the rest of the running scene's pictures (hidden objects, templates: a popup it may
//      open),
//   6. the rest of the next scenes' pictures (a dialog that only a button or a key opens),
// at the edge the painter will ask for, while the painter's cache and what is prepared stay
// within a memory bound; when that would be passed, the painter first frees the rasters that
// the running scene has not drawn and that nothing wanted is (FramePainter::
// dropRastersDrawnBefore). The texts of the same scenes, in the same order, are made into the
// painter's text cache on the frame thread (the font is not shared with the workers), a
// couple of milliseconds a frame. Nothing here changes the world or what a frame shows: the
// painter takes only a raster of exactly the edge it would have made, and a text made ahead
// is the texture its first drawing would have made.
//
// Frame thread only. The registry and the deployment settings must outlive the pool's jobs.
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/sdl/frame_painter.h"
#include "backend/sdl/prepared_rasters.h"
#include "engine/deployment.h"
#include "engine/scene_pictures.h"

namespace engine {
class World;
class Workers;
}  // namespace engine

namespace engine::sdl {

/// The output the memory bounds below are for (1280x768); they grow in proportion with a
/// larger output's pixels.
inline constexpr std::size_t kBoundsOutputPixels = 1280u * 768u;
/// What the painter's cache and the prepared rasters may hold together.
inline constexpr std::size_t kPreparedMemoryBound = 64u << 20;
/// Of that, what the pictures that only a later event shows may take (3-6 above): a popup, an
/// advert, DressUp's clothes. A process's peak memory grows by more than what is held (the
/// texture, and its raster until it is made), and preparing all of them took a run of Start
/// or Home 56-65 MB above a bare SDL program, against a target of 40; what does not fit is
/// rasterised when it is first drawn, as it was before anything was prepared. 12 MB holds an
/// activity's quit dialog (its full-screen backdrop), which the back key may open at any
/// moment (a 40-50 ms frame when made then); with the music streamed, Start and Home then
/// peak 35-37 MB above the bare program.
inline constexpr std::size_t kLaterShare = 12u << 20;
/// Pixels made into textures ahead per frame, spread over the frames before the switch. On
/// this machine's software GL driver a frame that starts a full-screen texture spends 4-7 ms
/// on it (most of it making the texture's storage), the others 1-2 ms.
inline constexpr std::size_t kUploadBytesPerFrame = 2u << 20;
/// Time a frame may spend making texts ahead (one text takes 0.3-3 ms here); one text is
/// made in any case.
inline constexpr std::chrono::microseconds kTextTimePerFrame{1500};

class ScenePreparation {
 public:
  ScenePreparation(World& world, FramePainter& painter, SDL_Renderer* renderer, Workers* pool,
                   std::string contentDir, std::size_t memoryBound = kPreparedMemoryBound,
                   std::size_t laterShare = kLaterShare);
  ~ScenePreparation();
  ScenePreparation(const ScenePreparation&) = delete;
  ScenePreparation& operator=(const ScenePreparation&) = delete;

  /// Once a frame, after drawing it into an output of that size.
  void afterFrame(int outputWidth, int outputHeight);

  /// Where the pool runs each job at once on the frame thread (a page): one piece of work a
  /// frame: reading the running scene, or building one next scene, or the next bands of
  /// SVGs, about `rasterPixels` pixels (PreparedRasters::rasteriseInFrames) with their
  /// textures and texts made ahead, so preparing never makes a long frame. What a
  /// frame draws that is not ready, past that many pixels made at once, the painter draws from
  /// a stand-in (FramePainter::useStandIns), and its sharp raster is prepared before anything
  /// else.
  void inFrames(std::size_t rasterPixels) {
    oneBuildAFrame_ = true;
    rasters_.rasteriseInFrames(rasterPixels);
    painter_.useStandIns(rasterPixels);
  }

  /// Content pictures that may be drawn over any scene (the ad overlay's). Their bitmaps are
  /// prepared after everything else; SVGs among them are left to the painter (their size
  /// depends on where they are drawn).
  void alsoOverScenes(std::vector<std::string> paths) {
    overScenes_ = std::move(paths);
    dirty_ = true;
  }

  /// The scenes the running scene leads to, as last read (for tests and measurements).
  const std::vector<std::string>& nextScenes() const { return next_; }
  /// The scenes whose pictures are listed (built detached so far).
  bool knows(const std::string& scene) const { return plans_.count(scene) > 0; }
  /// Detached builds under way.
  std::size_t buildsUnderWay() const { return builds_; }
  const PreparedRasters& rasters() const { return rasters_; }

  /// Milliseconds spent on the frame thread since it was made, by part (read-only; for
  /// measurements of where a frame's time went; the rasters' parts are rasters().work()).
  /// Where the pool runs its jobs at once, the builds are made in them.
  struct Work {
    double readMs = 0;     ///< reading the running scene and where it leads
    double buildMs = 0;    ///< asking for the next scenes' builds
    double composeMs = 0;  ///< composing what is wanted
    double textMs = 0;     ///< texts made ahead
  };
  const Work& work() const { return work_; }

  struct Mailbox;  ///< where the detached builds leave their lists

 private:
  void noticeScene();
  void readRunningScene();
  void collectBuilds();
  void askForBuilds();
  void composeWants(int outputWidth, int outputHeight);
  void makeTexts();

  World& world_;
  FramePainter& painter_;
  PreparedRasters rasters_;
  Workers* pool_;
  std::string contentDir_;
  std::size_t bound_;
  std::size_t laterShare_;
  Deployment deployment_;  ///< a copy for the detached builds

  std::shared_ptr<Mailbox> mailbox_;
  std::string scene_;               ///< the running scene as last seen
  std::uint64_t sceneFrom_ = 0;     ///< the painter's first frame of it
  int framesInScene_ = 0;
  bool dirty_ = false;              ///< the wants must be composed again
  int lastWidth_ = 0, lastHeight_ = 0;
  ScenePictures running_;           ///< the running scene's pictures, read the frame after it loaded
  std::vector<std::string> next_;
  std::vector<std::string> overScenes_;
  std::map<std::string, ScenePictures> plans_;  ///< scenes built detached, by name
  std::map<std::string, bool> asked_;           ///< builds asked for (true) or failed (false)
  std::size_t builds_ = 0;
  bool oneBuildAFrame_ = false;
  bool builtThisFrame_ = false;
  struct PendingText {
    TextItem item;
    ViewTransform view;
  };
  std::vector<PendingText> texts_;  ///< to make ahead, most needed first
  std::size_t textCursor_ = 0;      ///< texts_ before it are done
  std::uint64_t standInsSeen_ = 0;  ///< FramePainter::standInsChanged() when last composed
  Work work_;
};

}  // namespace engine::sdl
