#include "backend/sdl/scene_preparation.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "backend/sdl/svg_raster.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/scene_exits.h"
#include "engine/settings_store.h"
#include "engine/workers.h"
#include "engine/world.h"

namespace engine::sdl {
namespace {

/// Frames between two readings of where the running scene leads (a behaviour may have
/// stored another target) and two trims of what is held to the memory bound.
constexpr int kRereadEveryFrames = 60;

/// Adds the time from its making to its end to `ms`.
struct TimeInto {
  double& ms;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~TimeInto() { ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); }
};

}  // namespace

struct ScenePreparation::Mailbox {
  struct Result {
    std::string scene;
    std::optional<ScenePictures> pictures;
    std::string problem;
  };
  std::mutex mutex;
  std::vector<Result> results;
};

ScenePreparation::ScenePreparation(World& world, FramePainter& painter, SDL_Renderer* renderer, Workers* pool,
                                   std::string contentDir, std::size_t memoryBound, std::size_t laterShare)
    : world_(world),
      painter_(painter),
      rasters_(renderer, contentDir, pool),
      pool_(pool),
      contentDir_(std::move(contentDir)),
      bound_(memoryBound),
      laterShare_(laterShare),
      deployment_(world.deployment()),
      mailbox_(std::make_shared<Mailbox>()) {
  painter_.setPrepared(&rasters_);
}

ScenePreparation::~ScenePreparation() { painter_.setPrepared(nullptr); }

void ScenePreparation::afterFrame(int outputWidth, int outputHeight) {
  if (!pool_) return;
  noticeScene();
  collectBuilds();
  builtThisFrame_ = false;
  if (oneBuildAFrame_ && framesInScene_ > 1) {
    TimeInto t{work_.buildMs};
    askForBuilds();
  }
  bool readThisFrame = false;
  if (framesInScene_ == 1) {
    // The frame after the load: its first-frame moments have run (a start screen has chosen
    // what it shows), so the world tells what the scene holds and where it leads.
    TimeInto t{work_.readMs};
    readRunningScene();
    readThisFrame = true;
  } else if (framesInScene_ > 1 && framesInScene_ % kRereadEveryFrames == 0) {
    TimeInto t{work_.readMs};
    std::vector<std::string> next = scenesLeadingOn(world_.activeObjects(), world_.registry(), world_.classValues(), scene_);
    if (next != next_) {
      next_ = std::move(next);
      if (!oneBuildAFrame_) askForBuilds();  // else from the next frame on
    }
    dirty_ = true;
  }
  if (outputWidth != lastWidth_ || outputHeight != lastHeight_) dirty_ = true;
  if (painter_.standInsChanged() != standInsSeen_) dirty_ = true;
  lastWidth_ = outputWidth;
  lastHeight_ = outputHeight;
  if (dirty_ && framesInScene_ >= 1) {
    TimeInto t{work_.composeMs};
    composeWants(outputWidth, outputHeight);
  }
  // On the frame thread, a frame that read the scene or built one does nothing more: each
  // of those is a frame's share of work on a phone.
  if (oneBuildAFrame_ && (readThisFrame || builtThisFrame_)) return;
  rasters_.advance(kUploadBytesPerFrame);
  TimeInto t{work_.textMs};
  makeTexts();
}

void ScenePreparation::makeTexts() {
  // Texts are made on this thread (the font is the painter's): a few a frame, within a
  // small time budget, and at least one when any is left.
  const auto until = std::chrono::steady_clock::now() + kTextTimePerFrame;
  bool madeOne = false;
  while (textCursor_ < texts_.size()) {
    if (madeOne && std::chrono::steady_clock::now() >= until) break;
    const PendingText& t = texts_[textCursor_++];
    madeOne = painter_.makeTextAhead(t.item, t.view) || madeOne;
  }
}

void ScenePreparation::noticeScene() {
  if (world_.sceneName() == scene_) {
    ++framesInScene_;
    return;
  }
  scene_ = world_.sceneName();
  sceneFrom_ = painter_.framesDrawn();
  framesInScene_ = 0;
  running_ = ScenePictures{};
  next_.clear();
}

void ScenePreparation::readRunningScene() {
  std::vector<Object*> roots = world_.sceneRoots();
  roots.insert(roots.end(), world_.survivorRoots().begin(), world_.survivorRoots().end());
  running_ = picturesOf(roots, world_.templateRoots());
  running_.scene = scene_;
  next_ = scenesLeadingOn(world_.activeObjects(), world_.registry(), world_.classValues(), scene_);
  if (!oneBuildAFrame_) askForBuilds();  // else from the next frame on
  dirty_ = true;
}

void ScenePreparation::askForBuilds() {
  for (const std::string& scene : next_) {
    if (plans_.count(scene) || asked_.count(scene)) continue;
    // A page's content arrives in packages: a scene not here yet is built once it is.
    if (!world_.contentWait().arrived(scene)) continue;
    if (oneBuildAFrame_ && builtThisFrame_) return;  // the rest in the next frames
    builtThisFrame_ = true;
    asked_[scene] = true;
    ++builds_;
    // The scene is built in a world of its own: building takes object ids, which in the
    // running world would change what later copies and particles do. It reads the settings
    // as they stand now (what its first moments will show may depend on them) from a copy:
    // the running world's store is not for other threads.
    auto settings = std::make_shared<SettingsStore>(world_.settings().snapshot());
    pool_->run([mailbox = mailbox_, dir = contentDir_, registry = &world_.registry(), deployment = deployment_, settings,
                scene] {
      Mailbox::Result r;
      r.scene = scene;
      try {
        Content content(dir);
        Services services;
        services.deployment = &deployment;
        services.settings = settings.get();
        World scratch(*registry, content, services);
        r.pictures = picturesOfSceneFile(scratch, scene, &r.problem);
      } catch (const std::exception& e) {
        r.problem = e.what();
      }
      std::lock_guard lock(mailbox->mutex);
      mailbox->results.push_back(std::move(r));
    });
  }
}

void ScenePreparation::collectBuilds() {
  std::vector<Mailbox::Result> results;
  {
    std::lock_guard lock(mailbox_->mutex);
    if (mailbox_->results.empty()) return;
    results.swap(mailbox_->results);
  }
  for (Mailbox::Result& r : results) {
    --builds_;
    if (!r.pictures) {
      // The switch itself reports a scene that does not load; this only stops preparing it.
      logEngineNote("not preparing the pictures of scene \"" + r.scene + "\": " + r.problem);
      asked_[r.scene] = false;
      continue;
    }
    if (std::find(next_.begin(), next_.end(), r.scene) != next_.end()) dirty_ = true;
    plans_[r.scene] = std::move(*r.pictures);
  }
}

void ScenePreparation::composeWants(int outputWidth, int outputHeight) {
  dirty_ = false;
  standInsSeen_ = painter_.standInsChanged();
  // The bounds hold a scene's pictures at kBoundsOutputPixels; a larger output holds the
  // same pictures in more pixels (a phone's 2401x1081 canvas: 2.6 times as many), and with
  // bounds too small for them nothing would be prepared at all.
  const double larger = std::max(1.0, double(outputWidth) * double(outputHeight) / double(kBoundsOutputPixels));
  const auto scaled = [larger](std::size_t bytes) { return static_cast<std::size_t>(double(bytes) * larger); };
  const std::size_t bound = scaled(bound_), laterShare = scaled(laterShare_);
  std::vector<PreparedRasters::Want> wants;
  std::set<std::pair<std::string, int>> used;  // every raster wanted, made already or not
  std::size_t need = 0;
  // An SVG at its raster edge, a bitmap at edge 0.
  std::size_t upTo = SIZE_MAX;  // what `need` may grow to
  auto addPicture = [&](const std::string& path, int imageWidth, int imageHeight, int edge) {
    if (imageWidth <= 0 || imageHeight <= 0 || used.count({path, edge})) return;
    // Made already: nothing to prepare, but the cached raster must stay (see below).
    if (edge > 0 ? painter_.hasRaster(path, edge) : painter_.hasBitmap(path)) {
      used.emplace(path, edge);
      return;
    }
    PreparedRasters::Want w{path, edge, imageWidth, imageHeight};
    if (need + PreparedRasters::expectedBytes(w) > upTo) return;
    used.emplace(path, edge);
    need += PreparedRasters::expectedBytes(w);
    wants.push_back(std::move(w));
  };
  auto add = [&](const ScenePictures& pictures, auto&& pick) {
    ViewTransform view;
    if (!ViewTransform::make(pictures.camera, outputWidth, outputHeight, &view)) return;
    for (const PictureUse& u : pictures.pictures)
      if (pick(u)) addPicture(u.path, u.imageWidth, u.imageHeight, isSvgPath(u.path) ? svgEdgeFor(u.size, u.region, u.imageWidth, u.imageHeight, view) : 0);
  };
  auto plan = [&](const std::string& scene) -> const ScenePictures* {
    auto it = plans_.find(scene);
    return it == plans_.end() ? nullptr : &it->second;
  };
  auto forNext = [&](auto&& pick) {
    for (const std::string& s : next_)
      if (const ScenePictures* p = plan(s)) add(*p, pick);
  };
  // What shows now as a stand-in; the next scenes' first frames, with what their first
  // moments show (a start popup, which the switch frame would otherwise rasterise); then the
  // rest their active objects hold.
  for (const FramePainter::StandIn& s : painter_.standInsWanted()) addPicture(s.path, s.imageWidth, s.imageHeight, s.edge);
  forNext([](const PictureUse& u) { return u.atStart; });
  forNext([](const PictureUse& u) { return u.onActive && !u.atStart; });
  // Everything else waits for something that may never come (a drag, a popup opened, an
  // advert, a dialog of the next scene that only a button opens): it shares kLaterShare, and
  // what does not fit is made when it is first drawn.
  upTo = need + laterShare;
  add(running_, [](const PictureUse& u) { return u.onActive; });
  for (const std::string& path : overScenes_)
    if (!isSvgPath(path))
      if (auto size = world_.content().imageSize(path)) addPicture(path, size->first, size->second, 0);
  add(running_, [](const PictureUse& u) { return !u.onActive; });
  forNext([](const PictureUse& u) { return !u.onActive; });

  // The texts, in the same order; those made already cost a lookup when their turn comes.
  texts_.clear();
  textCursor_ = 0;
  auto addTexts = [&](const ScenePictures& pictures, auto&& pick) {
    ViewTransform view;
    if (!ViewTransform::make(pictures.camera, outputWidth, outputHeight, &view)) return;
    for (const TextUse& t : pictures.texts)
      if (pick(t)) texts_.push_back({t.item, view});
  };
  for (const std::string& s : next_)
    if (const ScenePictures* p = plan(s)) addTexts(*p, [](const TextUse& t) { return t.atStart; });
  addTexts(running_, [](const TextUse& t) { return t.onActive && !t.atStart; });
  for (const std::string& s : next_)
    if (const ScenePictures* p = plan(s)) addTexts(*p, [](const TextUse& t) { return !t.atStart; });
  addTexts(running_, [](const TextUse& t) { return !t.onActive; });

  std::size_t cache = painter_.textureMemory().bytes;
  if (cache + need > bound) {
    // A cached raster serves edges from half its own up to its own (FramePainter::hasRaster).
    painter_.dropRastersDrawnBefore(sceneFrom_, [&](const std::string& path, int cachedEdge) {
      for (auto it = used.lower_bound({path, (cachedEdge + 1) / 2}); it != used.end() && it->first == path; ++it)
        if (it->second <= cachedEdge) return true;
      return false;
    });
    cache = painter_.textureMemory().bytes;
  }
  rasters_.want(wants, bound > cache ? bound - cache : 0);
}

}  // namespace engine::sdl
