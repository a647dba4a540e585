/*
 * Turns one DrawList into renderer calls: draw() clears the output, builds the view transform,
 * paints the items in list order and flushes. A sprite takes its pixels from the texture cache and
 * becomes two textured triangles, so it can turn and mirror; a text takes its texture from the
 * text cache and is copied upright. The frame number counted in draw() is handed to the texture
 * cache and times its eviction. While draw() runs, drawing_ is set, which decides whether a newly
 * made text is charged to the frame's own work.
 */
#include "backend/sdl/frame_painter.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "backend/sdl/painted_colour.h"
#include "backend/sdl/prepared_rasters.h"
#include "backend/sdl/view_bands.h"
#include "engine/log.h"

namespace engine::sdl {
namespace {

// Eviction runs at the end of frames 120, 240 and so on, so its cost is not paid in each frame.
constexpr std::uint64_t kEvictEveryFrames = 120;

// SDL_image and SDL_ttf are process-wide; painters share one initialisation.
int gLibraryUsers = 0;

}  // namespace

FramePainter::Libraries::Libraries() {
  // The count rises on each construction: the first painter sees 0 and starts the libraries, a
  // second sees 1 and returns.
  if (gLibraryUsers++ > 0) return;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (TTF_Init() != 0) logEngine(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

FramePainter::Libraries::~Libraries() {
  if (--gLibraryUsers > 0) return;
  TTF_Quit();
  IMG_Quit();
}

// Members are built in the order the class declares them, so log_ and work_ exist before the
// caches receive them; moving them below the caches would break that.
FramePainter::FramePainter(SDL_Renderer* renderer, std::string contentDir, std::string fontPath)
    : renderer_(renderer),
      textures_(renderer, std::move(contentDir), log_, work_),
      texts_(renderer, std::move(fontPath), log_) {}

void FramePainter::dropTextures() {
  textures_.drop();
  texts_.drop();
  if (prepared_) prepared_->dropTextures();
}

FramePainter::TextureMemory FramePainter::textureMemory() const {
  TextureMemory m;
  textures_.addHeld(&m);
  texts_.addHeld(&m);
  return m;
}

void FramePainter::draw(const DrawList& list, const ImageLookup& images, int outputWidth, int outputHeight) {
  ++frame_;
  textures_.startFrame(frame_);
  newTextsThisFrame_ = 0;
  drawing_ = true;
  // Clears drawing_ on both ways out, the early return for a camera without extent included.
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
    log_.write("camera", "camera view has no extent (halfHeight " + floatText(list.camera.halfHeight) +
                             ", aspect " + floatText(list.camera.aspect) + "); nothing drawn");
    SDL_RenderFlush(renderer_);
    return;
  }
  // With bands, the world is cut at the view's edges, but for what spans the view.
  const SDL_Rect clip = viewClip(view.view);
  if (view.bands) SDL_RenderSetClipRect(renderer_, &clip);
  for (const DrawItem& item : list.items) {
    if (item.kind == DrawItem::Kind::Sprite) {
      // The clip is lifted for this one sprite and set again at once, so the next item is cut at
      // the view's edges.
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
  if (frame_ % kEvictEveryFrames == 0) textures_.evictStale();
  SDL_RenderFlush(renderer_);
}

void FramePainter::drawSprite(const SpriteItem& sprite, const ImageLookup& images, const ViewTransform& view,
                              bool intoBands) {
  // Written as a negation so that a NaN alpha is refused too. A negative size passes, since it
  // means mirroring.
  if (sprite.size.x == 0 || sprite.size.y == 0 || !(sprite.tint.a > 0)) return;
  TextureCache::Pixels pixels;
  if (!textures_.pixelsFor(sprite, images, view, &pixels)) return;

  PixelRect r = sprite.region;
  if (r.w <= 0 || r.h <= 0) r = {0, 0, pixels.imageWidth, pixels.imageHeight};
  int textureWidth = 0, textureHeight = 0;
  SDL_QueryTexture(pixels.texture, nullptr, nullptr, &textureWidth, &textureHeight);
  if (textureWidth <= 0 || textureHeight <= 0) return;

  // Region rows count from the image's bottom; texture rows from its top. SDL refuses a
  // quad whose coordinates leave [0, 1] by a rounding error (a raster 1001 pixels wide for an
  // image of 1700 gives 1.0000001), and draws nothing of it: they are kept inside.
  auto unit = [](float t) { return std::clamp(t, 0.0f, 1.0f); };
  // The scales turn image pixels into texture pixels. With an image 200 wide, a texture 100 wide
  // and scaleX 0.5, a region at x 50 of width 100 gives u0 = 0.25 and u1 = 0.75.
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
  // The corners run upper left, upper right, lower right, lower left; the two triangles share the
  // diagonal from 0 to 2.
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, pixels.texture, vertices, 4, indices, 6);
  if (intoBands) continueIntoBands(renderer_, pixels.texture, textureWidth, textureHeight, vertices, view);
}

void FramePainter::drawText(const TextItem& text, const ViewTransform& view) {
  TextCache::Placement at;
  if (!texts_.place(text, view, &at)) return;
  if (drawing_ && textShare_ > 0 && !texts_.holds(at.key)) {
    if (newTextsThisFrame_ >= textShare_) return;  // drawn from a next frame on
    // Counted before the texture is made, so a text that fails to become one still uses up a
    // place. With a share of 2 and five new texts, two are made now and two more in the next
    // frame, when the first are held.
    ++newTextsThisFrame_;
  }
  // Only what draw() makes counts as its own: a text made ahead is the preparation's.
  const TextCache::Texture* made = texts_.texture(at.key, drawing_ ? &work_ : nullptr);
  if (!made) return;
  const float w = made->width * at.stretchX, h = static_cast<float>(made->height);
  // The anchor's y counts from the text's bottom, while pixels count downwards: for a height of
  // 20, anchor y 0 puts the top edge 20 pixels above the anchor point and anchor y 1 puts it on
  // the point.
  SDL_FRect to{at.anchorAt.x - text.anchor.x * w, at.anchorAt.y - (1 - text.anchor.y) * h, w, h};
  // The alpha stays set on the cached texture, so it is given anew before each copy.
  SDL_SetTextureAlphaMod(made->texture, toByte(text.color.a));
  SDL_RenderCopyF(renderer_, made->texture, nullptr, &to);
}

// Uses the same place() as drawText(), so the key made here is the one a later frame looks up. It
// does not count towards the frame's text share.
bool FramePainter::makeTextAhead(const TextItem& text, const ViewTransform& view) {
  TextCache::Placement at;
  if (!texts_.place(text, view, &at)) return false;
  if (texts_.holds(at.key)) return false;
  return texts_.texture(at.key, drawing_ ? &work_ : nullptr) != nullptr;
}

}  // namespace engine::sdl
