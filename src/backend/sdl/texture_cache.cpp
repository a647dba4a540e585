#include "backend/sdl/texture_cache.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>

#include "backend/sdl/content_file.h"
#include "backend/sdl/once_log.h"
#include "backend/sdl/prepared_rasters.h"
#include "backend/sdl/svg_raster.h"
#include "backend/sdl/texture_settings.h"

namespace engine::sdl {
namespace {

/// SVG rasters and runtime textures not drawn for this many frames are freed.
constexpr std::uint64_t kStaleFrames = 600;

/// Destroys the textures of the entries of `cache` for which `drop(key, entry)` holds and
/// forgets them.
template <class Cache, class Drop>
void dropWhere(Cache& cache, Drop drop) {
  // erase() returns the following entry, so the loop steps forward itself only when nothing was
  // erased.
  for (auto it = cache.begin(); it != cache.end();) {
    if (drop(it->first, it->second)) {
      destroyTexture(it->second.texture);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::string contentDir, OnceLog& log, PainterWork& work)
    : renderer_(renderer), contentDir_(std::move(contentDir)), log_(log), work_(work), standIns_(work) {}

TextureCache::~TextureCache() { drop(); }

void TextureCache::drop() {
  for (auto& [path, t] : bitmaps_) destroyTexture(t.texture);
  for (auto& [key, t] : svgRasters_) destroyTexture(t.texture);
  for (auto& [id, t] : runtimeImages_) destroyTexture(t.texture);
  // Only the texture maps are emptied. Measured natural sizes stay, since they do not depend on
  // the renderer.
  bitmaps_.clear();
  svgRasters_.clear();
  runtimeImages_.clear();
}

void TextureCache::addHeld(HeldTextures* held) const {
  for (const auto& [path, t] : bitmaps_) held->add(t.width, t.height);
  for (const auto& [key, t] : svgRasters_) held->add(t.width, t.height);
  for (const auto& [id, t] : runtimeImages_) held->add(t.width, t.height);
}

void TextureCache::startFrame(std::uint64_t frame) {
  frame_ = frame;
  standIns_.startFrame(frame);
}

void TextureCache::evictStale() {
  // Adding to lastUsed avoids the unsigned wrap-around that frame_ - kStaleFrames would give in
  // the first 600 frames. A texture last used in frame 100 is kept through frame 700 and dropped
  // at 701. Bitmaps are not aged out here.
  auto stale = [this](const Texture& t) { return t.lastUsed + kStaleFrames < frame_; };
  dropWhere(svgRasters_, [&](const auto&, const Texture& t) { return stale(t); });
  dropWhere(runtimeImages_, [&](const auto&, const Texture& t) { return stale(t); });
}

bool TextureCache::hasBitmap(const std::string& path) const { return bitmaps_.count(path) > 0; }

bool TextureCache::hasRaster(const std::string& path, int edge) const {
  // Keys are ordered by path, then edge, so lower_bound lands on the smallest raster at least as
  // fine as asked and checking that one entry is enough. For edge 100, a cached 150 or 200 counts
  // and a 201 does not. This is the same test svg() makes.
  auto it = svgRasters_.lower_bound(SvgKeyLess::Probe{path, edge});
  return it != svgRasters_.end() && it->first.first == path && it->first.second <= 2 * edge;
}

std::size_t TextureCache::dropRastersDrawnBefore(std::uint64_t since,
                                                 const std::function<bool(const std::string&, int)>& keep) {
  std::size_t freed = 0;
  dropWhere(svgRasters_, [&](const auto& key, const Texture& t) {
    // Both conditions must allow the drop: the raster was not used since the given frame, and
    // keep, if there is one, does not claim it.
    if (t.lastUsed >= since || (keep && keep(key.first, key.second))) return false;
    freed += textureBytes(t.width, t.height);
    return true;
  });
  return freed;
}

bool TextureCache::pixelsFor(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                             Pixels* out) {
  const std::string& path = sprite.image.path;
  if (path.empty()) return runtime(sprite.image.runtimeImage, images, out);
  if (failed_.count(path)) return false;
  if (isSvgPath(path)) return svg(sprite, view, out);
  return bitmap(path, out);
}

// Takes over the surface and frees it whether or not a texture results, so callers must not touch
// it afterwards. A null surface means loading had already failed. On failure the path is added to
// failed_, which makes pixelsFor() refuse it on later calls, and out is left unchanged.
bool TextureCache::adopt(const std::string& path, SDL_Surface* surface, Texture& out) {
  SDL_Texture* texture = surface ? textureOf(renderer_, surface) : nullptr;
  if (!texture) {
    failed_.insert(path);
    log_.write(path, "cannot load image " + path + ": " + (surface ? SDL_GetError() : IMG_GetError()));
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  out.texture = texture;
  out.width = surface->w;
  out.height = surface->h;
  SDL_FreeSurface(surface);
  return true;
}

bool TextureCache::bitmap(const std::string& path, Pixels* out) {
  auto it = bitmaps_.find(path);
  if (it == bitmaps_.end()) {
    Texture t;
    PreparedRasters::Taken ready;
    if (prepared_ && prepared_->take(path, 0, &ready)) {
      t.texture = ready.texture;
      t.width = ready.width;
      t.height = ready.height;
    } else if (!adopt(path, loadBitmapFile(contentFile(contentDir_, path)), t)) {
      return false;
    }
    it = bitmaps_.emplace(path, t).first;
  }
  out->texture = it->second.texture;
  out->imageWidth = it->second.width;
  out->imageHeight = it->second.height;
  out->scaleX = out->scaleY = 1;
  return true;
}

// Failed attempts still count in rastersMade_ and in the time spent, but add no pixels.
SDL_Surface* TextureCache::rasteriseSvg(const std::string& path, int edge) {
  ++rastersMade_;
  const auto start = std::chrono::steady_clock::now();
  SDL_Surface* pixels = rasteriseSvgFile(contentFile(contentDir_, path), edge);
  work_.rasterMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (pixels) work_.rasterPixels += std::uint64_t(pixels->w) * std::uint64_t(pixels->h);
  return pixels;
}

// Rasterises the whole picture at its natural size just to learn its dimensions, then remembers
// them so that a path pays this once. A failure is not remembered here; svg() records it in
// failed_.
bool TextureCache::svgNaturalSize(const std::string& path, int* width, int* height) {
  auto it = svgNatural_.find(path);
  if (it == svgNatural_.end()) {
    SDL_Surface* surface = rasteriseSvg(path, 0);
    if (!surface) return false;
    it = svgNatural_.emplace(path, std::make_pair(surface->w, surface->h)).first;
    SDL_FreeSurface(surface);
  }
  *width = it->second.first;
  *height = it->second.second;
  return *width > 0 && *height > 0;
}

bool TextureCache::svg(const SpriteItem& sprite, const ViewTransform& view, Pixels* out) {
  const std::string& path = sprite.image.path;
  int imageWidth = sprite.image.imageWidth, imageHeight = sprite.image.imageHeight;
  if (imageWidth <= 0 || imageHeight <= 0) {
    if (!svgNaturalSize(path, &imageWidth, &imageHeight)) {
      failed_.insert(path);
      log_.write(path, "cannot load image " + path + ": " + IMG_GetError());
      return false;
    }
  }
  const int edge = svgEdgeFor(sprite.size, sprite.region, imageWidth, imageHeight, view);

  // A cached raster up to twice as fine still looks right and spares a rasterisation
  // while a picture shrinks.
  auto it = svgRasters_.lower_bound(SvgKeyLess::Probe{path, edge});
  // lower_bound may return end() or an entry of the next path, so both are ruled out before the
  // edge is compared.
  if (it == svgRasters_.end() || it->first.first != path || it->first.second > 2 * edge) {
    const bool standIns = standIns_.on() && prepared_;
    Texture t;
    PreparedRasters::Taken ready;
    if (prepared_ && (standIns ? prepared_->takeIfMade(path, edge, &ready) : prepared_->take(path, edge, &ready))) {
      t.texture = ready.texture;
      t.width = ready.width;
      t.height = ready.height;
    } else if (auto standIn = standIns ? standInFor(path, edge, imageWidth, imageHeight) : svgRasters_.end();
               standIn != svgRasters_.end()) {
      it = standIn;
    } else {
      SDL_Surface* pixels = rasteriseSvg(path, edge);
      if (pixels) standIns_.madeSharp(std::size_t(pixels->w) * std::size_t(pixels->h));
      if (!adopt(path, pixels, t)) return false;
    }
    if (t.texture) {
      it = svgRasters_.insert_or_assign({path, edge}, t).first;
      // Ends the wait for this raster, so wanted() no longer lists it.
      standIns_.arrived(path, edge);
    }
  }
  it->second.lastUsed = frame_;
  out->texture = it->second.texture;
  out->imageWidth = imageWidth;
  out->imageHeight = imageHeight;
  // The size reported is the image's, not the raster's, and the scale links them: an image 200
  // wide drawn from a raster 50 wide gives 0.25.
  out->scaleX = static_cast<float>(it->second.width) / imageWidth;
  out->scaleY = static_cast<float>(it->second.height) / imageHeight;
  return true;
}

TextureCache::SvgRasters::iterator TextureCache::standInFor(const std::string& path, int edge, int imageWidth,
                                                             int imageHeight) {
  // Returning end() tells svg() to make the sharp raster now.
  if (!standIns_.drawStandIn(path, edge, imageWidth, imageHeight, *prepared_)) return svgRasters_.end();
  // The finest cached raster coarser than the sharp one, else one made now.
  const int standInEdge = standIns_.standInEdge(edge);
  // The entry just before this position is the finest one coarser than the sharp edge. For edge
  // 800 after the first frame, standInEdge is 100, so a cached 300 is reused while a cached 60 is
  // too coarse and a new raster of 100 is made.
  auto coarser = svgRasters_.lower_bound(SvgKeyLess::Probe{path, edge});
  if (coarser != svgRasters_.begin() && std::prev(coarser)->first.first == path &&
      std::prev(coarser)->first.second >= standInEdge)
    return std::prev(coarser);
  Texture t;
  if (!adopt(path, rasteriseSvg(path, standInEdge), t)) return svgRasters_.end();
  return svgRasters_.insert_or_assign({path, standInEdge}, t).first;
}

bool TextureCache::runtime(std::uint64_t id, const ImageLookup& images, Pixels* out) {
  const RuntimeImage* image = images ? images(id) : nullptr;
  const std::string key = "runtime:" + std::to_string(id);
  if (!image) {
    log_.write(key, "no pixels for runtime image " + std::to_string(id) + "; not drawn");
    return false;
  }
  auto it = runtimeImages_.find(id);
  // A texture belongs to the address and size of the image it was made from. If either differs, it
  // is destroyed and made again below.
  if (it != runtimeImages_.end() &&
      (it->second.source != image || it->second.width != image->width || it->second.height != image->height)) {
    destroyTexture(it->second.texture);
    runtimeImages_.erase(it);
    it = runtimeImages_.end();
  }
  if (it == runtimeImages_.end()) {
    // The sizes are checked before textureBytes() uses them. The buffer has to be long enough
    // because SDL_UpdateTexture reads height rows of width * 4 bytes without knowing where it
    // ends.
    if (image->width <= 0 || image->height <= 0 || image->rgba.size() < textureBytes(image->width, image->height)) {
      log_.write(key + ":size", "runtime image " + std::to_string(id) + " has " + std::to_string(image->rgba.size()) +
                                    " bytes for " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                                    " pixels; not drawn");
      return false;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image->width, image->height);
    if (!texture || SDL_UpdateTexture(texture, nullptr, image->rgba.data(), image->width * 4) != 0) {
      log_.write(key + ":texture",
                 "cannot make a texture of runtime image " + std::to_string(id) + ": " + SDL_GetError());
      destroyTexture(texture);
      return false;
    }
    blendSmoothly(texture);
    Texture t;
    t.texture = texture;
    t.width = image->width;
    t.height = image->height;
    t.source = image;
    it = runtimeImages_.emplace(id, t).first;
  }
  // This stamp is what evictStale() reads, so an image that stops being drawn loses its texture in
  // time.
  it->second.lastUsed = frame_;
  out->texture = it->second.texture;
  out->imageWidth = it->second.width;
  out->imageHeight = it->second.height;
  out->scaleX = out->scaleY = 1;
  return true;
}

}  // namespace engine::sdl
