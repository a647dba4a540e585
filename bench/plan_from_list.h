/*
 * Walks the draw items once, in list order, and appends one op for each item that is not skipped,
 * so the ops keep the painting order. An op names its texture by index into plan.textures. Three
 * maps, for bitmaps, SVG rasters and texts, remember the indices already handed out, so repeated
 * pictures and texts share a texture. Sizes and positions go through the camera's view, except for
 * screen-space texts, which are placed by fractions of the frame.
 */
#pragma once
// Turns one frame's DrawList into a bare::Plan: the same textures the frame painter would
// make for it (raster edges, text sizes, the painter's reuse of a raster up to twice as
// fine) and the same quads in pixels. Runtime (downloaded) pictures are left out.
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>

#include "backend/sdl/frame_painter.h"
#include "bare_frame.h"
#include "engine/content.h"
#include "engine/draw_list.h"

namespace bench {

inline Uint8 toByte(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }
inline SDL_Color toSdl(engine::Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }
// Red lands in the top byte and alpha in the lowest, so opaque red is 0xff0000ff. The text branch
// relies on this when it masks the alpha off.
inline std::uint32_t packRgba(engine::Color c) {
  SDL_Color s = toSdl(c);
  return (std::uint32_t(s.r) << 24) | (std::uint32_t(s.g) << 16) | (std::uint32_t(s.b) << 8) | s.a;
}

/// Needs TTF_Init() (texts are measured with the font).
inline bare::Plan planFrom(const engine::DrawList& list, const engine::Content& content, int width, int height) {
  bare::Plan plan;
  plan.width = width;
  plan.height = height;
  plan.background = toSdl(list.camera.background);
  plan.fontPath = engine::sdl::defaultFontPath();
  engine::sdl::ViewTransform view;
  // With no usable view the plan still has its size, background and font path, but no textures and
  // no ops.
  if (!engine::sdl::ViewTransform::make(list.camera, width, height, &view)) return plan;

  // World text sizes count line height, so they are divided by this to get a font size. Measuring
  // at size 100 keeps whole-pixel rounding small: a skip of 117 gives 1.17. The default stays if
  // the font does not open or reports no skip.
  float lineSkipPerPixel = 1.2f;
  if (TTF_Font* f = TTF_OpenFont(plan.fontPath.c_str(), 100)) {
    if (TTF_FontLineSkip(f) > 0) lineSkipPerPixel = TTF_FontLineSkip(f) / 100.0f;
    TTF_CloseFont(f);
  }
  std::map<std::string, int> bitmaps;
  std::map<std::pair<std::string, int>, int> svgs;
  std::map<std::tuple<std::string, int, std::uint32_t, std::uint32_t, int>, int> texts;
  auto isSvg = [](const std::string& p) {
    return p.size() >= 4 && (p.compare(p.size() - 4, 4, ".svg") == 0 || p.compare(p.size() - 4, 4, ".SVG") == 0);
  };

  for (const engine::DrawItem& item : list.items) {
    if (item.kind == engine::DrawItem::Kind::Sprite) {
      const engine::SpriteItem& s = item.sprite;
      // The negated comparison also drops a NaN alpha. Negative sizes pass and keep their sign in
      // op.w and op.h, which is why the raster size below uses abs.
      if (s.size.x == 0 || s.size.y == 0 || !(s.tint.a > 0) || s.image.path.empty()) continue;
      int iw = s.image.imageWidth, ih = s.image.imageHeight;
      if (iw <= 0 || ih <= 0) {
        auto size = content.imageSize(s.image.path);
        if (!size) continue;
        iw = size->first;
        ih = size->second;
      }
      engine::PixelRect r = s.region;
      // An empty region stands for the whole image.
      if (r.w <= 0 || r.h <= 0) r = {0, 0, iw, ih};
      bare::Op op;
      if (isSvg(s.image.path)) {
        // Screen pixels per image pixel, on the axis that needs more. A region 100 wide drawn 200
        // pixels wide gives 2, so a 400x300 picture asks for an edge of 800 before bucketing: the
        // raster holds the whole picture, not just the region.
        const float perPixel = std::max(std::abs(s.size.x) * view.scaleX / r.w, std::abs(s.size.y) * view.scaleY / r.h);
        const int edge = engine::sdl::svgRasterBucket(perPixel * std::max(iw, ih));
        // Keys sort by path, then edge, so this finds the smallest raster of the picture that is
        // fine enough. For an edge of 256 an existing 512 is reused, but a 1024 is not and a new
        // raster is added. The result therefore depends on the order of the items.
        auto it = svgs.lower_bound({s.image.path, edge});
        if (it == svgs.end() || it->first.first != s.image.path || it->first.second > 2 * edge) {
          bare::TextureSpec spec;
          spec.kind = bare::TextureSpec::Kind::Svg;
          spec.path = s.image.path;
          spec.edge = edge;
          plan.textures.push_back(spec);
          it = svgs.insert_or_assign({s.image.path, edge}, int(plan.textures.size()) - 1).first;
        }
        op.texture = it->second;
      } else {
        auto it = bitmaps.find(s.image.path);
        if (it == bitmaps.end()) {
          bare::TextureSpec spec;
          spec.path = s.image.path;
          plan.textures.push_back(spec);
          it = bitmaps.emplace(s.image.path, int(plan.textures.size()) - 1).first;
        }
        op.texture = it->second;
      }
      const SDL_FPoint c = view.toPixels(s.centre);
      op.cx = c.x;
      op.cy = c.y;
      op.w = s.size.x * view.scaleX;
      op.h = s.size.y * view.scaleY;
      op.rotationDeg = s.rotationDeg;
      // The region stays in image pixels whatever edge the raster has; the full image size goes
      // along with it.
      op.rx = r.x;
      op.ry = r.y;
      op.rw = r.w;
      op.rh = r.h;
      op.imageWidth = iw;
      op.imageHeight = ih;
      op.tint = toSdl(s.tint);
      plan.ops.push_back(op);
    } else {
      const engine::TextItem& t = item.text;
      if (t.text.empty() || !(t.color.a > 0)) continue;
      SDL_FPoint at;
      float fontPixels, stretchX = 1;
      if (t.screenSpace) {
        // Screen-space y runs upwards from the bottom edge, pixels run downwards: y = 0.25 in a
        // frame 768 high becomes 576.
        at = {t.position.x * width, (1 - t.position.y) * height};
        fontPixels = t.size;
      } else {
        at = view.toPixels(t.position);
        fontPixels = t.size * view.scaleY / lineSkipPerPixel;
        // The font size follows the vertical scale alone, so a view with unequal scales needs this
        // horizontal correction.
        stretchX = view.scaleX / view.scaleY;
      }
      if (!(fontPixels >= 1)) continue;
      const int pixelSize = std::min(1024, static_cast<int>(std::lround(fontPixels)));
      const int align = t.anchor.x < 0.25f ? TTF_WRAPPED_ALIGN_LEFT
                        : t.anchor.x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                             : TTF_WRAPPED_ALIGN_CENTER;
      // Alpha stays out of the fill and the key and goes into op.tint instead, so a text drawn at
      // several opacities needs one texture. The outline's own alpha does stay in the key.
      const std::uint32_t fill = packRgba(t.color) & 0xffffff00u;
      const std::uint32_t outline = t.outline.a > 0 ? packRgba(t.outline) : 0u;
      auto key = std::make_tuple(t.text, pixelSize, fill, outline, align);
      auto it = texts.find(key);
      if (it == texts.end()) {
        bare::TextureSpec spec;
        spec.kind = bare::TextureSpec::Kind::Text;
        spec.text = t.text;
        spec.pixelSize = pixelSize;
        spec.fill = fill;
        spec.outline = outline;
        spec.align = align;
        plan.textures.push_back(spec);
        it = texts.emplace(key, int(plan.textures.size()) - 1).first;
      }
      bare::Op op;
      op.texture = it->second;
      op.text = true;
      op.ax = at.x;
      op.ay = at.y;
      op.anchorX = t.anchor.x;
      op.anchorY = t.anchor.y;
      op.stretchX = stretchX;
      op.tint.a = toByte(t.color.a);
      plan.ops.push_back(op);
    }
  }
  return plan;
}

}  // namespace bench
