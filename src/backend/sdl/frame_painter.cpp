#include "backend/sdl/frame_painter.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "backend/sdl/prepared_rasters.h"
#include "backend/sdl/svg_raster.h"
#include "engine/log.h"

namespace engine::sdl {
namespace {

constexpr std::size_t kTextCacheCap = 256;
constexpr std::uint64_t kEvictEveryFrames = 120;
/// SVG rasters and runtime textures not drawn for this many frames are freed.
constexpr std::uint64_t kStaleFrames = 600;
constexpr int kMaxFontPixels = 1024;
constexpr int kSvgEdgeMax = 4096;

// SDL_image and SDL_ttf are process-wide; painters share one initialisation.
int gLibraryUsers = 0;

void acquireLibraries() {
  if (gLibraryUsers++ > 0) return;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (TTF_Init() != 0) logEngine(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

void releaseLibraries() {
  if (--gLibraryUsers > 0) return;
  TTF_Quit();
  IMG_Quit();
}

Uint8 toByte(float c) {
  return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

SDL_Color toSdl(Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

std::uint32_t packRgba(Color c) {
  SDL_Color s = toSdl(c);
  return (std::uint32_t(s.r) << 24) | (std::uint32_t(s.g) << 16) | (std::uint32_t(s.b) << 8) | s.a;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void destroy(SDL_Texture*& texture) {
  if (texture) SDL_DestroyTexture(texture);
  texture = nullptr;
}

}  // namespace

std::string defaultFontPath() {
  const char* candidates[] = {
      "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
  };
  for (const char* path : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
  }
  return candidates[0];
}

int svgRasterBucket(float pixels) {
  if (!(pixels > 32.0f)) return 32;  // also NaN
  if (pixels <= 512.0f) return static_cast<int>(std::ceil(pixels / 32.0f)) * 32;
  int edge = 512;
  while (edge < pixels && edge < kSvgEdgeMax) edge = static_cast<int>(std::ceil(edge * 1.25));
  return std::min(edge, kSvgEdgeMax);
}

bool writeOpaquePng(const std::uint8_t* rgba, int width, int height, int pitch,
                    const std::string& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    logEngine("cannot write " + path + ": " + SDL_GetError());
    return false;
  }
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = rgba + static_cast<std::ptrdiff_t>(y) * pitch;
    auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    std::copy(from, from + width * 4, to);
    // The screen is opaque: a read-back alpha (often undefined) must not make holes.
    for (int x = 0; x < width; ++x) to[x * 4 + 3] = 255;
  }
  bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) logEngine("cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

bool ViewTransform::make(const CameraView& camera, int outputWidth, int outputHeight, ViewTransform* out) {
  const float halfWidth = camera.halfHeight * camera.aspect;
  if (!(camera.halfHeight > 0) || !(halfWidth > 0) || outputWidth <= 0 || outputHeight <= 0) return false;
  const ScreenRect view = fitView(outputWidth, outputHeight, camera.aspect);
  const float scale = view.width / (2 * halfWidth);
  out->scaleX = out->scaleY = scale;
  out->left = camera.centre.x - halfWidth - view.x / scale;
  out->top = camera.centre.y + camera.halfHeight + view.y / scale;
  out->view = view;
  // Less than half a pixel left over is no band.
  out->bands = view.width < outputWidth - 0.5f || view.height < outputHeight - 0.5f;
  return true;
}

namespace {

/// Whether `sprite`, unturned, covers the whole view (to half a pixel): a backdrop or a veil,
/// which the bands continue.
bool spansView(const SpriteItem& sprite, const ViewTransform& view) {
  if (std::abs(std::remainder(sprite.rotationDeg, 360.0f)) > 0.01f) return false;
  const float hx = std::abs(sprite.size.x) / 2, hy = std::abs(sprite.size.y) / 2;
  const SDL_FPoint a = view.toPixels({sprite.centre.x - hx, sprite.centre.y + hy});
  const SDL_FPoint b = view.toPixels({sprite.centre.x + hx, sprite.centre.y - hy});
  const ScreenRect& v = view.view;
  return a.x <= v.x + 0.5f && a.y <= v.y + 0.5f && b.x >= v.x + v.width - 0.5f && b.y >= v.y + v.height - 0.5f;
}

SDL_Rect clipOf(const ScreenRect& r) {
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  return {x0, y0, static_cast<int>(std::lround(r.x + r.width)) - x0, static_cast<int>(std::lround(r.y + r.height)) - y0};
}

}  // namespace

int svgEdgeFor(Vec2 size, PixelRect region, int imageWidth, int imageHeight, const ViewTransform& view) {
  PixelRect r = region;
  if (r.w <= 0 || r.h <= 0) r = {0, 0, imageWidth, imageHeight};
  // On-screen pixels per image pixel; the raster must be at least that fine on both axes.
  const float perPixel = std::max(std::abs(size.x) * view.scaleX / r.w, std::abs(size.y) * view.scaleY / r.h);
  return svgRasterBucket(perPixel * std::max(imageWidth, imageHeight));
}

std::size_t FramePainter::TextKeyHash::operator()(const TextKey& k) const {
  return (*this)(TextKeyView{k.text, k.pixelSize, k.fill, k.outline, k.align});
}

std::size_t FramePainter::TextKeyHash::operator()(const TextKeyView& k) const {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<std::uint64_t>(k.pixelSize));
  mix(k.fill);
  mix(k.outline);
  mix(static_cast<std::uint64_t>(k.align));
  return h;
}

FramePainter::FramePainter(SDL_Renderer* renderer, std::string contentDir, std::string fontPath)
    : renderer_(renderer), contentDir_(std::move(contentDir)), fontPath_(std::move(fontPath)) {
  acquireLibraries();
  libsAcquired_ = true;
}

FramePainter::~FramePainter() {
  dropOwnTextures();
  if (font_) TTF_CloseFont(font_);
  if (libsAcquired_) releaseLibraries();
}

void FramePainter::dropTextures() {
  dropOwnTextures();
  if (prepared_) prepared_->dropTextures();
}

void FramePainter::dropOwnTextures() {
  for (auto& [path, t] : bitmaps_) destroy(t.texture);
  for (auto& [key, t] : svgRasters_) destroy(t.texture);
  for (auto& [id, t] : runtimeImages_) destroy(t.texture);
  for (auto& entry : texts_) destroy(entry.texture);
  bitmaps_.clear();
  svgRasters_.clear();
  runtimeImages_.clear();
  texts_.clear();
  textIndex_.clear();
}

FramePainter::TextureMemory FramePainter::textureMemory() const {
  TextureMemory m;
  auto add = [&m](int width, int height) {
    ++m.textures;
    m.bytes += static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4;
  };
  for (const auto& [path, t] : bitmaps_) add(t.width, t.height);
  for (const auto& [key, t] : svgRasters_) add(t.width, t.height);
  for (const auto& [id, t] : runtimeImages_) add(t.width, t.height);
  for (const TextEntry& e : texts_) add(e.width, e.height);
  return m;
}

std::string FramePainter::fullPath(const std::string& contentPath) const {
  if (contentDir_.empty()) return contentPath;
  if (contentDir_.back() == '/') return contentDir_ + contentPath;
  return contentDir_ + "/" + contentPath;
}

void FramePainter::reportOnce(const std::string& key, const std::string& line) {
  if (reported_.insert(key).second) logEngine(line);
}

void FramePainter::draw(const DrawList& list, const ImageLookup& images, int outputWidth, int outputHeight) {
  ++frame_;
  sharpPixelsThisFrame_ = 0;
  drawing_ = true;
  struct Done {
    bool& drawing;
    ~Done() { drawing = false; }
  } done{drawing_};
  const SDL_Color bg = toSdl(list.camera.background);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(renderer_);

  ViewTransform view;
  if (!ViewTransform::make(list.camera, outputWidth, outputHeight, &view)) {
    reportOnce("camera", "camera view has no extent (halfHeight " + floatText(list.camera.halfHeight) +
                             ", aspect " + floatText(list.camera.aspect) + "); nothing drawn");
    SDL_RenderFlush(renderer_);
    return;
  }
  // With bands, the world is cut at the view's edges, but for what spans the view.
  const SDL_Rect clip = clipOf(view.view);
  if (view.bands) SDL_RenderSetClipRect(renderer_, &clip);
  for (const DrawItem& item : list.items) {
    if (item.kind == DrawItem::Kind::Sprite) {
      if (view.bands && spansView(item.sprite, view)) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        drawSprite(item.sprite, images, view, /*intoBands=*/true);
        SDL_RenderSetClipRect(renderer_, &clip);
      } else {
        drawSprite(item.sprite, images, view);
      }
    } else {
      drawText(item.text, view);
    }
  }
  if (view.bands) SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_ % kEvictEveryFrames == 0) evictStale();
  SDL_RenderFlush(renderer_);
}

void FramePainter::evictStale() {
  auto stale = [this](const Texture& t) { return t.lastUsed + kStaleFrames < frame_; };
  for (auto it = svgRasters_.begin(); it != svgRasters_.end();) {
    if (stale(it->second)) {
      destroy(it->second.texture);
      it = svgRasters_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = runtimeImages_.begin(); it != runtimeImages_.end();) {
    if (stale(it->second)) {
      destroy(it->second.texture);
      it = runtimeImages_.erase(it);
    } else {
      ++it;
    }
  }
}

bool FramePainter::hasBitmap(const std::string& path) const { return bitmaps_.count(path) > 0; }

bool FramePainter::hasRaster(const std::string& path, int edge) const {
  auto it = svgRasters_.lower_bound(SvgKeyLess::Probe{path, edge});
  return it != svgRasters_.end() && it->first.first == path && it->first.second <= 2 * edge;
}

std::size_t FramePainter::dropRastersDrawnBefore(std::uint64_t since,
                                                 const std::function<bool(const std::string&, int)>& keep) {
  std::size_t freed = 0;
  for (auto it = svgRasters_.begin(); it != svgRasters_.end();) {
    if (it->second.lastUsed < since && !(keep && keep(it->first.first, it->first.second))) {
      freed += static_cast<std::size_t>(std::max(it->second.width, 0)) * static_cast<std::size_t>(std::max(it->second.height, 0)) * 4;
      destroy(it->second.texture);
      it = svgRasters_.erase(it);
    } else {
      ++it;
    }
  }
  return freed;
}

SDL_Texture* FramePainter::makeTexture(SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// ---- Sprites ----------------------------------------------------------------------------

void FramePainter::drawSprite(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                              bool intoBands) {
  if (sprite.size.x == 0 || sprite.size.y == 0 || !(sprite.tint.a > 0)) return;
  ImagePixels pixels;
  if (!pixelsFor(sprite, images, view, &pixels)) return;

  PixelRect r = sprite.region;
  if (r.w <= 0 || r.h <= 0) r = {0, 0, pixels.imageWidth, pixels.imageHeight};
  int textureWidth = 0, textureHeight = 0;
  SDL_QueryTexture(pixels.texture, nullptr, nullptr, &textureWidth, &textureHeight);
  if (textureWidth <= 0 || textureHeight <= 0) return;

  // Region rows count from the image's bottom; texture rows from its top. SDL refuses a
  // quad whose coordinates leave [0, 1] by a rounding error (a raster 1001 pixels wide for an
  // image of 1700 gives 1.0000001), and draws nothing of it: they are kept inside.
  auto unit = [](float t) { return std::clamp(t, 0.0f, 1.0f); };
  const float u0 = unit(r.x * pixels.scaleX / textureWidth);
  const float u1 = unit((r.x + r.w) * pixels.scaleX / textureWidth);
  const float v0 = unit((pixels.imageHeight - (r.y + r.h)) * pixels.scaleY / textureHeight);
  const float v1 = unit((pixels.imageHeight - r.y) * pixels.scaleY / textureHeight);

  // Corners in world units around the centre; a negative size swaps them, which mirrors.
  const float hx = sprite.size.x / 2, hy = sprite.size.y / 2;
  const float radians = sprite.rotationDeg * static_cast<float>(M_PI) / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  auto corner = [&](float lx, float ly) {
    Vec2 world{sprite.centre.x + lx * c - ly * s, sprite.centre.y + lx * s + ly * c};
    return view.toPixels(world);
  };
  const SDL_Color tint = toSdl(sprite.tint);
  SDL_Vertex vertices[4] = {
      {corner(-hx, hy), tint, {u0, v0}},
      {corner(hx, hy), tint, {u1, v0}},
      {corner(hx, -hy), tint, {u1, v1}},
      {corner(-hx, -hy), tint, {u0, v1}},
  };
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, pixels.texture, vertices, 4, indices, 6);
  if (intoBands) continueIntoBands(pixels.texture, textureWidth, textureHeight, vertices, view);
}

void FramePainter::continueIntoBands(SDL_Texture* texture, int textureWidth, int textureHeight,
                                     const SDL_Vertex (&quad)[4], const ViewTransform& view) {
  // The quad's pixel rectangle and texture coordinates (unturned; a mirrored quad has them
  // swapped, which the min/max and the swaps below undo).
  // The bands reach one pixel into the quad: its outermost pixels may be half covered.
  const float x0 = std::min(quad[0].position.x, quad[1].position.x) + 1, x1 = std::max(quad[0].position.x, quad[1].position.x) - 1;
  const float y0 = std::min(quad[0].position.y, quad[3].position.y) + 1, y1 = std::max(quad[0].position.y, quad[3].position.y) - 1;
  float uL = quad[0].tex_coord.x, uR = quad[1].tex_coord.x, vT = quad[0].tex_coord.y, vB = quad[3].tex_coord.y;
  if (quad[0].position.x > quad[1].position.x) std::swap(uL, uR);
  if (quad[0].position.y > quad[3].position.y) std::swap(vT, vB);
  // Texture coordinates across the band, from the middle of the second texel column (row)
  // from the edge to the middle of the third: a band repeats the picture's own edge colours.
  // Not the outermost texel: an SVG raster's last one may be all but transparent (the raster
  // is rounded up to whole pixels), and a linear filter at a texel's side mixes in its
  // neighbour. (A span of no width would be refused by the software renderer.)
  struct Span {
    float outer, inner;
  };
  auto edgeTexel = [](float t, float inward, int size) {
    const float step = 1.0f / static_cast<float>(size);
    const float edge = std::round(t * size) / size;
    const float sign = inward > t ? 1.0f : -1.0f;
    const float outer = size >= 4 ? 1.5f : 0.5f, inner = size >= 4 ? 2.5f : 0.5f;
    return Span{std::clamp(edge + sign * outer * step, 0.0f, 1.0f), std::clamp(edge + sign * inner * step, 0.0f, 1.0f)};
  };
  const Span eL = edgeTexel(uL, uR, textureWidth), eR = edgeTexel(uR, uL, textureWidth);
  const Span eT = edgeTexel(vT, vB, textureHeight), eB = edgeTexel(vB, vT, textureHeight);
  const float W = view.view.x * 2 + view.view.width, H = view.view.y * 2 + view.view.height;
  const SDL_Color tint = quad[0].color;
  SDL_Vertex v[32];
  int idx[48];
  int n = 0, m = 0;
  // One rectangle of the bands, pixels [ax, bx] x [ay, by], texture u from ua to ub across
  // it and v from va to vb down it.
  auto strip = [&](float ax, float bx, float ay, float by, float ua, float ub, float va, float vb) {
    if (bx - ax < 1.01f || by - ay < 1.01f) return;  // no band there: just the overlap
    v[n + 0] = {{ax, ay}, tint, {ua, va}};
    v[n + 1] = {{bx, ay}, tint, {ub, va}};
    v[n + 2] = {{bx, by}, tint, {ub, vb}};
    v[n + 3] = {{ax, by}, tint, {ua, vb}};
    for (int k : {0, 1, 2, 0, 2, 3}) idx[m++] = n + k;
    n += 4;
  };
  strip(0, x0, y0, y1, eL.outer, eL.inner, vT, vB);   // left: the outer side at the window's edge
  strip(x1, W, y0, y1, eR.inner, eR.outer, vT, vB);   // right
  strip(x0, x1, 0, y0, uL, uR, eT.outer, eT.inner);   // top
  strip(x0, x1, y1, H, uL, uR, eB.inner, eB.outer);   // bottom
  strip(0, x0, 0, y0, eL.outer, eL.inner, eT.outer, eT.inner);  // the corners
  strip(x1, W, 0, y0, eR.inner, eR.outer, eT.outer, eT.inner);
  strip(0, x0, y1, H, eL.outer, eL.inner, eB.inner, eB.outer);
  strip(x1, W, y1, H, eR.inner, eR.outer, eB.inner, eB.outer);
  if (n > 0) SDL_RenderGeometry(renderer_, texture, v, n, idx, m);
}

bool FramePainter::pixelsFor(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                             ImagePixels* out) {
  const std::string& path = sprite.image.path;
  if (path.empty()) return runtime(sprite.image.runtimeImage, images, out);
  if (failed_.count(path)) return false;
  if (isSvgPath(path)) return svg(sprite, view, out);
  return bitmap(path, out);
}

bool FramePainter::adopt(const std::string& path, SDL_Surface* surface, Texture& out) {
  SDL_Texture* texture = surface ? makeTexture(surface) : nullptr;
  if (!texture) {
    failed_.insert(path);
    reportOnce(path, "cannot load image " + path + ": " + (surface ? SDL_GetError() : IMG_GetError()));
    if (surface) SDL_FreeSurface(surface);
    return false;
  }
  out.texture = texture;
  out.width = surface->w;
  out.height = surface->h;
  SDL_FreeSurface(surface);
  return true;
}

bool FramePainter::bitmap(const std::string& path, ImagePixels* out) {
  auto it = bitmaps_.find(path);
  if (it == bitmaps_.end()) {
    Texture t;
    PreparedRasters::Taken ready;
    if (prepared_ && prepared_->take(path, 0, &ready)) {
      t.texture = ready.texture;
      t.width = ready.width;
      t.height = ready.height;
    } else if (!adopt(path, loadBitmapFile(fullPath(path)), t)) {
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

SDL_Surface* FramePainter::rasteriseSvg(const std::string& path, int edge) {
  ++rastersMade_;
  const auto start = std::chrono::steady_clock::now();
  SDL_Surface* pixels = rasteriseSvgFile(fullPath(path), edge);
  ownWork_.rasterMs += msSince(start);
  if (pixels) ownWork_.rasterPixels += std::uint64_t(pixels->w) * std::uint64_t(pixels->h);
  return pixels;
}

bool FramePainter::svgNaturalSize(const std::string& path, int* width, int* height) {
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

bool FramePainter::svg(const SpriteItem& sprite, const ViewTransform& view, ImagePixels* out) {
  const std::string& path = sprite.image.path;
  int imageWidth = sprite.image.imageWidth, imageHeight = sprite.image.imageHeight;
  if (imageWidth <= 0 || imageHeight <= 0) {
    if (!svgNaturalSize(path, &imageWidth, &imageHeight)) {
      failed_.insert(path);
      reportOnce(path, "cannot load image " + path + ": " + IMG_GetError());
      return false;
    }
  }
  const int edge = svgEdgeFor(sprite.size, sprite.region, imageWidth, imageHeight, view);

  // A cached raster up to twice as fine still looks right and spares a rasterisation
  // while a picture shrinks.
  auto it = svgRasters_.lower_bound(SvgKeyLess::Probe{path, edge});
  if (it == svgRasters_.end() || it->first.first != path || it->first.second > 2 * edge) {
    const bool standIns = standInSharpPixels_ > 0 && prepared_;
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
      if (pixels) sharpPixelsThisFrame_ += std::size_t(pixels->w) * std::size_t(pixels->h);
      if (!adopt(path, pixels, t)) return false;
    }
    if (t.texture) {
      it = svgRasters_.insert_or_assign({path, edge}, t).first;
      if (standIns_.erase({path, edge}) > 0) ++standInsChanged_;
    }
  }
  it->second.lastUsed = frame_;
  out->texture = it->second.texture;
  out->imageWidth = imageWidth;
  out->imageHeight = imageHeight;
  out->scaleX = static_cast<float>(it->second.width) / imageWidth;
  out->scaleY = static_cast<float>(it->second.height) / imageHeight;
  return true;
}

FramePainter::SvgRasters::iterator FramePainter::standInFor(const std::string& path, int edge, int imageWidth,
                                                             int imageHeight) {
  auto [state, first] = standIns_.try_emplace({path, edge});
  if (first) {
    // Small enough to make now: it is made sharp, and no stand-in is needed.
    const std::size_t sharp = PreparedRasters::expectedBytes({path, edge, imageWidth, imageHeight}) / 4;
    if (sharpPixelsThisFrame_ + sharp <= standInSharpPixels_) {
      standIns_.erase(state);
      return svgRasters_.end();
    }
    state->second = {imageWidth, imageHeight, frame_, frame_};
    ++standInsChanged_;
  }
  state->second.lastDrawn = frame_;
  // Waited long enough, and nothing is preparing it (it did not fit, or failed): made now.
  if (frame_ - state->second.firstDrawn >= kStandInPatience && !prepared_->holds(path, edge)) {
    ++ownWork_.standInsGivenUp;
    standIns_.erase(state);
    ++standInsChanged_;
    return svgRasters_.end();
  }
  // The finest cached raster coarser than the sharp one, else one made now at an eighth of
  // its edge (a quarter in the first frame, which replaces the page's sharp splash and is
  // shown while the sharp rasters are made).
  const int standInEdge = std::max(32, edge / (frame_ == 1 ? kFirstStandInDivisor : kStandInDivisor));
  auto coarser = svgRasters_.lower_bound(SvgKeyLess::Probe{path, edge});
  if (coarser != svgRasters_.begin() && std::prev(coarser)->first.first == path &&
      std::prev(coarser)->first.second >= standInEdge)
    return std::prev(coarser);
  Texture t;
  if (!adopt(path, rasteriseSvg(path, standInEdge), t)) return svgRasters_.end();
  return svgRasters_.insert_or_assign({path, standInEdge}, t).first;
}

std::vector<FramePainter::StandIn> FramePainter::standInsWanted() const {
  std::vector<std::pair<std::uint64_t, StandIn>> lately;  // with the frame last drawn
  for (const auto& [key, state] : standIns_)
    if (state.lastDrawn + kStandInPatience >= frame_)
      lately.push_back({state.lastDrawn, {key.first, key.second, state.imageWidth, state.imageHeight}});
  // Drawn last first; of those, the smaller first: more of the picture is sharp sooner.
  std::sort(lately.begin(), lately.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    const auto size = [](const StandIn& s) { return PreparedRasters::expectedBytes({s.path, s.edge, s.imageWidth, s.imageHeight}); };
    return std::pair(size(a.second), a.second.path) < std::pair(size(b.second), b.second.path);
  });
  std::vector<StandIn> wanted;
  for (auto& [when, standIn] : lately) wanted.push_back(std::move(standIn));
  return wanted;
}

bool FramePainter::runtime(std::uint64_t id, const ImageLookup& images, ImagePixels* out) {
  const RuntimeImage* image = images ? images(id) : nullptr;
  const std::string key = "runtime:" + std::to_string(id);
  if (!image) {
    reportOnce(key, "no pixels for runtime image " + std::to_string(id) + "; not drawn");
    return false;
  }
  auto it = runtimeImages_.find(id);
  if (it != runtimeImages_.end() &&
      (it->second.source != image || it->second.width != image->width || it->second.height != image->height)) {
    destroy(it->second.texture);
    runtimeImages_.erase(it);
    it = runtimeImages_.end();
  }
  if (it == runtimeImages_.end()) {
    const std::size_t needed = static_cast<std::size_t>(std::max(image->width, 0)) *
                               static_cast<std::size_t>(std::max(image->height, 0)) * 4;
    if (image->width <= 0 || image->height <= 0 || image->rgba.size() < needed) {
      reportOnce(key + ":size", "runtime image " + std::to_string(id) + " has " +
                                    std::to_string(image->rgba.size()) + " bytes for " +
                                    std::to_string(image->width) + "x" + std::to_string(image->height) +
                                    " pixels; not drawn");
      return false;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image->width, image->height);
    if (!texture || SDL_UpdateTexture(texture, nullptr, image->rgba.data(), image->width * 4) != 0) {
      reportOnce(key + ":texture", "cannot make a texture of runtime image " + std::to_string(id) + ": " +
                                       SDL_GetError());
      if (texture) SDL_DestroyTexture(texture);
      return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Texture t;
    t.texture = texture;
    t.width = image->width;
    t.height = image->height;
    t.source = image;
    it = runtimeImages_.emplace(id, t).first;
  }
  it->second.lastUsed = frame_;
  out->texture = it->second.texture;
  out->imageWidth = it->second.width;
  out->imageHeight = it->second.height;
  out->scaleX = out->scaleY = 1;
  return true;
}

// ---- Texts ------------------------------------------------------------------------------

bool FramePainter::ensureFont() {
  if (font_) return true;
  if (fontFailed_) return false;
  std::vector<std::string> candidates;
  if (!fontPath_.empty()) candidates.push_back(fontPath_);
  candidates.push_back("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf");
  candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  constexpr int kMeasureSize = 100;
  for (const std::string& path : candidates) {
    font_ = TTF_OpenFont(path.c_str(), kMeasureSize);
    if (font_) {
      if (path != candidates.front()) logEngine("font " + candidates.front() + " not usable; using " + path);
      const int skip = TTF_FontLineSkip(font_);
      if (skip > 0) lineSkipPerPixel_ = static_cast<float>(skip) / kMeasureSize;
      return true;
    }
  }
  fontFailed_ = true;
  logEngine("no usable font (tried " + candidates.front() + "): " + TTF_GetError() + "; texts are not drawn");
  return false;
}

const FramePainter::TextEntry* FramePainter::textTexture(const TextKeyView& view) {
  auto found = textIndex_.find(view);
  if (found != textIndex_.end()) {
    texts_.splice(texts_.begin(), texts_, found->second);
    return &texts_.front();
  }
  if (!ensureFont()) return nullptr;
  struct Timed {  // only what draw() makes: a text made ahead is the preparation's
    OwnWork* work;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Timed() {
      if (!work) return;
      ++work->texts;
      work->textMs += msSince(start);
    }
  } timed{drawing_ ? &ownWork_ : nullptr};
  const TextKey key{std::string(view.text), view.pixelSize, view.fill, view.outline, view.align};
  TTF_SetFontSize(font_, key.pixelSize);
  TTF_SetFontWrappedAlign(font_, key.align);
  auto colour = [](std::uint32_t rgba) {
    return SDL_Color{Uint8(rgba >> 24), Uint8(rgba >> 16), Uint8(rgba >> 8), Uint8(rgba)};
  };
  SDL_Color fillColour = colour(key.fill | 0xff);
  // Wrap length 0: lines break at '\n' only.
  SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font_, key.text.c_str(), fillColour, 0);
  if (!fill) {
    reportOnce("text:" + key.text, "cannot render text \"" + key.text + "\": " + TTF_GetError());
    return nullptr;
  }
  SDL_Surface* result = fill;
  if (key.outline != 0) {
    const int thickness = std::max(1, static_cast<int>(std::lround(key.pixelSize / 14.0)));
    TTF_SetFontOutline(font_, thickness);
    SDL_Surface* outline = TTF_RenderUTF8_Blended_Wrapped(font_, key.text.c_str(), colour(key.outline), 0);
    TTF_SetFontOutline(font_, 0);
    if (outline) {
      // The fill goes over the outline, inset by the outline's thickness.
      SDL_Rect at{thickness, thickness, fill->w, fill->h};
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(fill, nullptr, outline, &at);
      SDL_FreeSurface(fill);
      result = outline;
    }
  }
  SDL_Texture* texture = makeTexture(result);
  TextEntry entry{key, texture, result->w, result->h};
  SDL_FreeSurface(result);
  if (!texture) {
    reportOnce("text:" + key.text, "cannot make a texture of text \"" + key.text + "\": " + SDL_GetError());
    return nullptr;
  }
  texts_.push_front(std::move(entry));
  textIndex_[texts_.front().key] = texts_.begin();
  while (texts_.size() > kTextCacheCap) {
    destroy(texts_.back().texture);
    textIndex_.erase(texts_.back().key);
    texts_.pop_back();
  }
  return &texts_.front();
}

bool FramePainter::textKeyFor(const TextItem& text, const ViewTransform& view, TextKeyView* key, SDL_FPoint* anchorAt,
                              float* stretchX) {
  if (text.text.empty() || !(text.color.a > 0)) return false;
  float fontPixels;
  *stretchX = 1;  // world texts stretch with the world
  if (text.screenSpace) {
    *anchorAt = {view.view.x + text.position.x * view.view.width, view.view.y + (1 - text.position.y) * view.view.height};
    fontPixels = text.size;
  } else {
    // The line height comes from the font: open it before the first world text is sized.
    if (!ensureFont()) return false;
    *anchorAt = view.toPixels(text.position);
    fontPixels = text.size * view.scaleY / lineSkipPerPixel_;
    *stretchX = view.scaleX / view.scaleY;
  }
  if (!(fontPixels >= 1)) return false;
  const int pixelSize = std::min(kMaxFontPixels, static_cast<int>(std::lround(fontPixels)));
  const int align = text.anchor.x < 0.25f ? TTF_WRAPPED_ALIGN_LEFT
                    : text.anchor.x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER;
  *key = TextKeyView{text.text, pixelSize, packRgba(text.color) & 0xffffff00u,
                     text.outline.a > 0 ? packRgba(text.outline) : 0u, align};
  return true;
}

void FramePainter::drawText(const TextItem& text, const ViewTransform& view) {
  TextKeyView key{};
  SDL_FPoint anchorAt;
  float stretchX;
  if (!textKeyFor(text, view, &key, &anchorAt, &stretchX)) return;
  const TextEntry* entry = textTexture(key);
  if (!entry) return;
  const float w = entry->width * stretchX, h = static_cast<float>(entry->height);
  SDL_FRect to{anchorAt.x - text.anchor.x * w, anchorAt.y - (1 - text.anchor.y) * h, w, h};
  SDL_SetTextureAlphaMod(entry->texture, toByte(text.color.a));
  SDL_RenderCopyF(renderer_, entry->texture, nullptr, &to);
}

bool FramePainter::makeTextAhead(const TextItem& text, const ViewTransform& view) {
  TextKeyView key{};
  SDL_FPoint anchorAt;
  float stretchX;
  if (!textKeyFor(text, view, &key, &anchorAt, &stretchX)) return false;
  if (textIndex_.find(key) != textIndex_.end()) return false;
  return textTexture(key) != nullptr;
}

}  // namespace engine::sdl
