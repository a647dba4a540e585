#pragma once
// The bare-SDL floor: one frame's pictures drawn with nothing but SDL, SDL_image and SDL_ttf.
// A BarePlan lists the textures (the same rasters the frame painter makes: bitmaps as
// loaded, SVGs at the painter's raster edge, texts at the painter's pixel size) and the
// quads in pixels; BareFrame loads the textures once, works out every vertex once, and
// then each frame only clears and issues one SDL call per item. This header uses no engine
// code, so the bare start-up program (bench/bare_start.cpp) is a plain SDL program.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bare {

struct TextureSpec {
  enum class Kind { Bitmap, Svg, Text } kind = Kind::Bitmap;
  std::string path;       ///< content path (bitmaps, SVGs)
  int edge = 0;           ///< SVG raster edge in pixels
  std::string text;       ///< texts
  int pixelSize = 0;
  std::uint32_t fill = 0;     ///< 0xRRGGBB00
  std::uint32_t outline = 0;  ///< 0xRRGGBBAA, 0 = none
  int align = 0;              ///< TTF_WRAPPED_ALIGN_*
};

struct Op {
  int texture = 0;
  bool text = false;
  // Sprites: centre and size in output pixels (size signed: negative mirrors), rotation
  // counter-clockwise in degrees, the region in image pixels (origin lower left) of an image
  // of imageWidth x imageHeight.
  float cx = 0, cy = 0, w = 0, h = 0, rotationDeg = 0;
  int rx = 0, ry = 0, rw = 0, rh = 0, imageWidth = 0, imageHeight = 0;
  SDL_Color tint{255, 255, 255, 255};
  // Texts: the anchor point in pixels, the anchor, horizontal stretch and opacity.
  float ax = 0, ay = 0, anchorX = 0.5f, anchorY = 0.5f, stretchX = 1;
};

struct Plan {
  int width = 0, height = 0;
  SDL_Color background{0, 0, 0, 255};
  std::string fontPath;
  std::vector<TextureSpec> textures;
  std::vector<Op> ops;
};

// ---- A plan as a file -----------------------------------------------------------------------
// Line-based; texts are written as their byte count and the bytes.

inline void writeText(std::ostream& o, const std::string& s) { o << s.size() << ':' << s << '\n'; }
inline std::string readText(std::istream& in) {
  std::size_t n = 0;
  char colon = 0;
  in >> n >> colon;
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  return s;
}

inline bool save(const Plan& p, const std::string& file) {
  std::ofstream o(file, std::ios::binary);
  o << "bareplan 1\n" << p.width << ' ' << p.height << ' ' << int(p.background.r) << ' ' << int(p.background.g)
    << ' ' << int(p.background.b) << ' ' << int(p.background.a) << '\n';
  writeText(o, p.fontPath);
  o << p.textures.size() << '\n';
  for (const TextureSpec& t : p.textures) {
    o << int(t.kind) << ' ' << t.edge << ' ' << t.pixelSize << ' ' << t.fill << ' ' << t.outline << ' ' << t.align
      << ' ';
    writeText(o, t.path);
    writeText(o, t.text);
  }
  o << p.ops.size() << '\n';
  o.precision(9);
  for (const Op& op : p.ops)
    o << op.texture << ' ' << op.text << ' ' << op.cx << ' ' << op.cy << ' ' << op.w << ' ' << op.h << ' '
      << op.rotationDeg << ' ' << op.rx << ' ' << op.ry << ' ' << op.rw << ' ' << op.rh << ' ' << op.imageWidth
      << ' ' << op.imageHeight << ' ' << int(op.tint.r) << ' ' << int(op.tint.g) << ' ' << int(op.tint.b) << ' '
      << int(op.tint.a) << ' ' << op.ax << ' ' << op.ay << ' ' << op.anchorX << ' ' << op.anchorY << ' '
      << op.stretchX << '\n';
  return bool(o);
}

inline bool load(Plan& p, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int version = 0;
  in >> magic >> version;
  if (magic != "bareplan" || version != 1) return false;
  int r, g, b, a;
  in >> p.width >> p.height >> r >> g >> b >> a;
  p.background = {Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
  p.fontPath = readText(in);
  std::size_t n = 0;
  in >> n;
  p.textures.resize(n);
  for (TextureSpec& t : p.textures) {
    int kind;
    in >> kind >> t.edge >> t.pixelSize >> t.fill >> t.outline >> t.align;
    t.kind = TextureSpec::Kind(kind);
    t.path = readText(in);
    t.text = readText(in);
  }
  in >> n;
  p.ops.resize(n);
  for (Op& op : p.ops) {
    in >> op.texture >> op.text >> op.cx >> op.cy >> op.w >> op.h >> op.rotationDeg >> op.rx >> op.ry >> op.rw >>
        op.rh >> op.imageWidth >> op.imageHeight >> r >> g >> b >> a >> op.ax >> op.ay >> op.anchorX >> op.anchorY >>
        op.stretchX;
    op.tint = {Uint8(r), Uint8(g), Uint8(b), Uint8(a)};
  }
  return bool(in);
}

// ---- Textures as the painter makes them --------------------------------------------------

inline SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

inline SDL_Surface* rasteriseSvg(const std::string& file, int edge) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, edge, edge);
  SDL_RWclose(rw);
  return s;
}

inline SDL_Surface* renderText(TTF_Font* font, const TextureSpec& t) {
  auto colour = [](std::uint32_t rgba) {
    return SDL_Color{Uint8(rgba >> 24), Uint8(rgba >> 16), Uint8(rgba >> 8), Uint8(rgba)};
  };
  TTF_SetFontSize(font, t.pixelSize);
  TTF_SetFontWrappedAlign(font, t.align);
  SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), colour(t.fill | 0xff), 0);
  if (!fill || t.outline == 0) return fill;
  const int thickness = std::max(1, static_cast<int>(std::lround(t.pixelSize / 14.0)));
  TTF_SetFontOutline(font, thickness);
  SDL_Surface* outline = TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), colour(t.outline), 0);
  TTF_SetFontOutline(font, 0);
  if (!outline) return fill;
  SDL_Rect at{thickness, thickness, fill->w, fill->h};
  SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(fill, nullptr, outline, &at);
  SDL_FreeSurface(fill);
  return outline;
}

/// One plan made ready on one renderer. Not copyable; use on the renderer's thread.
class Frame {
 public:
  Frame() = default;
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame() {
    for (SDL_Texture* t : textures_)
      if (t) SDL_DestroyTexture(t);
    if (font_) TTF_CloseFont(font_);
  }

  /// Loads every texture of the plan and works out the quads. False (with `error`) when a
  /// texture cannot be made.
  bool prepare(SDL_Renderer* renderer, const Plan& plan, const std::string& contentDir, std::string* error) {
    renderer_ = renderer;
    background_ = plan.background;
    for (const TextureSpec& spec : plan.textures) {
      SDL_Surface* surface = nullptr;
      const std::string file = contentDir + "/" + spec.path;
      if (spec.kind == TextureSpec::Kind::Bitmap) {
        surface = IMG_Load(file.c_str());
      } else if (spec.kind == TextureSpec::Kind::Svg) {
        surface = rasteriseSvg(file, spec.edge);
      } else {
        if (!font_) font_ = TTF_OpenFont(plan.fontPath.c_str(), 100);
        if (font_) surface = renderText(font_, spec);
      }
      const int w = surface ? surface->w : 0, h = surface ? surface->h : 0;
      SDL_Texture* t = textureOf(renderer, surface);
      if (!t) {
        if (error) *error = "cannot make a texture of " + (spec.path.empty() ? spec.text : spec.path);
        return false;
      }
      textures_.push_back(t);
      sizes_.push_back({w, h});
    }
    for (const Op& op : plan.ops) add(op);
    return true;
  }

  std::size_t items() const { return quads_.size(); }

  /// The same triangles the painter sends: SDL_RenderGeometry per sprite, SDL_RenderCopyF per text.
  void drawGeometry() {
    clear();
    for (const Quad& q : quads_) {
      if (q.text) {
        SDL_SetTextureAlphaMod(q.texture, q.alpha);
        SDL_RenderCopyF(renderer_, q.texture, nullptr, &q.dst);
      } else {
        SDL_RenderGeometry(renderer_, q.texture, q.v, 4, kIndices, 6);
      }
    }
    SDL_RenderFlush(renderer_);
  }

  /// What a plain SDL program would write: SDL_RenderCopyExF with a source rectangle, an
  /// angle and flips, colour and alpha modulation per sprite.
  void drawCopyEx() {
    clear();
    for (const Quad& q : quads_) {
      if (q.text) {
        SDL_SetTextureAlphaMod(q.texture, q.alpha);
        SDL_RenderCopyF(renderer_, q.texture, nullptr, &q.dst);
      } else {
        SDL_SetTextureColorMod(q.texture, q.tint.r, q.tint.g, q.tint.b);
        SDL_SetTextureAlphaMod(q.texture, q.tint.a);
        SDL_RenderCopyExF(renderer_, q.texture, &q.src, &q.dst, q.angle, nullptr, q.flip);
      }
    }
    SDL_RenderFlush(renderer_);
  }

 private:
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  struct Quad {
    SDL_Texture* texture = nullptr;
    bool text = false;
    SDL_Vertex v[4];
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color tint{};
    Uint8 alpha = 255;
  };

  void clear() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, background_.a);
    SDL_RenderClear(renderer_);
  }

  void add(const Op& op) {
    Quad q;
    q.texture = textures_[op.texture];
    const auto [tw, th] = sizes_[op.texture];
    if (op.text) {
      q.text = true;
      const float w = tw * op.stretchX, h = float(th);
      q.dst = {op.ax - op.anchorX * w, op.ay - (1 - op.anchorY) * h, w, h};
      q.alpha = op.tint.a;
      quads_.push_back(q);
      return;
    }
    const float sx = float(tw) / op.imageWidth, sy = float(th) / op.imageHeight;
    const float u0 = op.rx * sx / tw, u1 = (op.rx + op.rw) * sx / tw;
    const float v0 = (op.imageHeight - (op.ry + op.rh)) * sy / th, v1 = (op.imageHeight - op.ry) * sy / th;
    const float hx = op.w / 2, hy = op.h / 2;
    const float rad = op.rotationDeg * float(M_PI) / 180.0f, c = std::cos(rad), s = std::sin(rad);
    // Pixel y points down: a counter-clockwise turn on screen is (x c + y s, -x s + y c).
    auto corner = [&](float lx, float ly) { return SDL_FPoint{op.cx + lx * c + ly * s, op.cy - lx * s + ly * c}; };
    q.v[0] = {corner(-hx, -hy), op.tint, {u0, v0}};
    q.v[1] = {corner(hx, -hy), op.tint, {u1, v0}};
    q.v[2] = {corner(hx, hy), op.tint, {u1, v1}};
    q.v[3] = {corner(-hx, hy), op.tint, {u0, v1}};
    q.src = {int(std::lround(op.rx * sx)), int(std::lround((op.imageHeight - (op.ry + op.rh)) * sy)),
             int(std::lround(op.rw * sx)), int(std::lround(op.rh * sy))};
    const float aw = std::fabs(op.w), ah = std::fabs(op.h);
    q.dst = {op.cx - aw / 2, op.cy - ah / 2, aw, ah};
    q.angle = -op.rotationDeg;
    q.flip = SDL_RendererFlip((op.w < 0 ? SDL_FLIP_HORIZONTAL : 0) | (op.h < 0 ? SDL_FLIP_VERTICAL : 0));
    q.tint = op.tint;
    quads_.push_back(q);
  }

  SDL_Renderer* renderer_ = nullptr;
  SDL_Color background_{};
  TTF_Font* font_ = nullptr;
  std::vector<SDL_Texture*> textures_;
  std::vector<std::pair<int, int>> sizes_;
  std::vector<Quad> quads_;
};

}  // namespace bare
