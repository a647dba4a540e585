/*
 * Turns text items into cached textures in two steps: place() works out where a text goes and
 * builds its key, and texture() finds that key or renders it with SDL_ttf. Entries sit in a list
 * ordered by last use, with a hash index of iterators into it, so the two must change together.
 * ensureFont() opens the font on demand and measures the line height that world texts are sized
 * by, so it has to run before either step uses the font.
 */
#include "backend/sdl/text_cache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "backend/sdl/once_log.h"
#include "backend/sdl/painted_colour.h"
#include "backend/sdl/texture_settings.h"
#include "engine/log.h"

namespace engine::sdl {
namespace {

constexpr std::size_t kTextCacheCap = 256;
constexpr int kMaxFontPixels = 1024;
/// The installed fonts, the one preferred first.
constexpr const char* kInstalledFonts[] = {
    "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

}  // namespace

std::string defaultFontPath() {
  for (const char* path : kInstalledFonts) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
  }
  return kInstalledFonts[0];
}

// Views the owned key as a Key so that both forms hash through the same code. A lookup by borrowed
// key would miss its entry if the two hashes differed.
std::size_t TextCache::KeyHash::operator()(const OwnedKey& k) const {
  return (*this)(Key{k.text, k.pixelSize, k.fill, k.outline, k.align});
}

std::size_t TextCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  // The shifts make the result depend on the order of the fields, so equal fill and outline values
  // do not cancel out.
  auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<std::uint64_t>(k.pixelSize));
  mix(k.fill);
  mix(k.outline);
  mix(static_cast<std::uint64_t>(k.align));
  return h;
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath, OnceLog& log)
    : renderer_(renderer), fontPath_(std::move(fontPath)), log_(log) {}

TextCache::~TextCache() {
  drop();
  if (font_) TTF_CloseFont(font_);
}

void TextCache::drop() {
  for (Entry& entry : entries_) destroyTexture(entry.made.texture);
  entries_.clear();
  index_.clear();
}

void TextCache::addHeld(HeldTextures* held) const {
  for (const Entry& e : entries_) held->add(e.made.width, e.made.height);
}

bool TextCache::holds(const Key& key) const { return index_.find(key) != index_.end(); }

bool TextCache::ensureFont() {
  if (font_) return true;
  // A failed search is not repeated, so later texts give up at once and the message is logged
  // once.
  if (fontFailed_) return false;
  std::vector<std::string> candidates;
  if (!fontPath_.empty()) candidates.push_back(fontPath_);
  candidates.insert(candidates.end(), std::begin(kInstalledFonts), std::end(kInstalledFonts));
  constexpr int kMeasureSize = 100;
  for (const std::string& path : candidates) {
    font_ = TTF_OpenFont(path.c_str(), kMeasureSize);
    if (font_) {
      if (path != candidates.front()) logEngine("font " + candidates.front() + " not usable; using " + path);
      const int skip = TTF_FontLineSkip(font_);
      // One measurement serves every size, taking line height as proportional to font size: a skip
      // of 120 at size 100 gives 1.2. A font that reports no skip leaves the default.
      if (skip > 0) lineSkipPerPixel_ = static_cast<float>(skip) / kMeasureSize;
      return true;
    }
  }
  fontFailed_ = true;
  logEngine("no usable font (tried " + candidates.front() + "): " + TTF_GetError() + "; texts are not drawn");
  return false;
}

const TextCache::Texture* TextCache::texture(const Key& wanted, PainterWork* work) {
  auto found = index_.find(wanted);
  if (found != index_.end()) {
    // splice moves the node to the front without copying it, so the iterator kept in index_ stays
    // valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return &entries_.front().made;
  }
  if (!ensureFont()) return nullptr;
  // The destructor adds the elapsed time on every way out from here on, so failed renders are
  // counted as well as finished ones. Cache hits have already returned.
  struct Timed {
    PainterWork* work;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~Timed() {
      if (!work) return;
      ++work->texts;
      work->textMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } timed{work};
  // The caller's text is only borrowed, so it is copied before it can be kept. The copy is also
  // NUL-terminated, which SDL_ttf needs and a string_view does not promise.
  const OwnedKey key{std::string(wanted.text), wanted.pixelSize, wanted.fill, wanted.outline, wanted.align};
  TTF_SetFontSize(font_, key.pixelSize);
  TTF_SetFontWrappedAlign(font_, key.align);
  auto colour = [](std::uint32_t rgba) {
    return SDL_Color{Uint8(rgba >> 24), Uint8(rgba >> 16), Uint8(rgba >> 8), Uint8(rgba)};
  };
  SDL_Color fillColour = colour(key.fill | 0xff);
  // Wrap length 0: lines break at '\n' only.
  SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(font_, key.text.c_str(), fillColour, 0);
  if (!fill) {
    log_.write("text:" + key.text, "cannot render text \"" + key.text + "\": " + TTF_GetError());
    return nullptr;
  }
  SDL_Surface* result = fill;
  if (key.outline != 0) {
    // Thickness follows the font size: 28 pixels gives 2, and the floor of 1 keeps the outline on
    // small texts.
    const int thickness = std::max(1, static_cast<int>(std::lround(key.pixelSize / 14.0)));
    TTF_SetFontOutline(font_, thickness);
    SDL_Surface* outline = TTF_RenderUTF8_Blended_Wrapped(font_, key.text.c_str(), colour(key.outline), 0);
    // The outline setting stays on the shared font, so it is reset before anything else is
    // rendered, even when this render failed. In that case the fill alone becomes the texture.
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
  SDL_Texture* made = textureOf(renderer_, result);
  Entry entry{key, {made, result->w, result->h}};
  SDL_FreeSurface(result);
  if (!made) {
    log_.write("text:" + key.text, "cannot make a texture of text \"" + key.text + "\": " + SDL_GetError());
    return nullptr;
  }
  entries_.push_front(std::move(entry));
  index_[entries_.front().key] = entries_.begin();
  while (entries_.size() > kTextCacheCap) {
    destroyTexture(entries_.back().made.texture);
    // The index entry goes first, while the list node still holds the key needed to find it.
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  return &entries_.front().made;
}

bool TextCache::place(const TextItem& text, const ViewTransform& view, Placement* out) {
  if (text.text.empty() || !(text.color.a > 0)) return false;
  float fontPixels;
  out->stretchX = 1;  // world texts stretch with the world
  if (text.screenSpace) {
    // Screen positions are fractions of the view with y pointing up, so y is flipped: 0.25 lands
    // three quarters of the way down.
    out->anchorAt = {view.view.x + text.position.x * view.view.width, view.view.y + (1 - text.position.y) * view.view.height};
    fontPixels = text.size;
  } else {
    // The line height comes from the font: open it before the first world text is sized.
    if (!ensureFont()) return false;
    out->anchorAt = view.toPixels(text.position);
    // A world size is a line height, so it is divided back to a font size: size 2 at scaleY 30
    // with a ratio of 1.2 gives 2 * 30 / 1.2 = 50.
    fontPixels = text.size * view.scaleY / lineSkipPerPixel_;
    out->stretchX = view.scaleX / view.scaleY;
  }
  // The negated test also turns away NaN, which must not reach lround.
  if (!(fontPixels >= 1)) return false;
  const int pixelSize = std::min(kMaxFontPixels, static_cast<int>(std::lround(fontPixels)));
  const int align = text.anchor.x < 0.25f ? TTF_WRAPPED_ALIGN_LEFT
                    : text.anchor.x > 0.75f ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER;
  // The outline keeps its alpha in the key, unlike the fill. The key only views text.text, whose
  // characters must stay alive while the Placement is in use.
  out->key = Key{text.text, pixelSize, packRgba(text.color) & 0xffffff00u,
                 text.outline.a > 0 ? packRgba(text.outline) : 0u, align};
  return true;
}

}  // namespace engine::sdl
