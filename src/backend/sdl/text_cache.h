#pragma once
// The painter's texts: each distinct text (its characters, pixel size, colours and alignment)
// rendered once with the font into a texture and kept, the 256 used last. A text's opacity is
// applied when it is drawn, so a fading text keeps its texture.
//
// The font opens on first use: the one asked for, else Comic Neue Bold, else DejaVu Sans
// Bold (one line says which); with none, no text is drawn (one line). Screen texts are sized
// in pixels; world texts by their line height in world units, so the font's line height per
// pixel size is read when it opens.
//
// Use on the renderer's thread.
#include <SDL2/SDL.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/sdl/painter_figures.h"
#include "backend/sdl/view_transform.h"
#include "engine/draw_list.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

class OnceLog;

/// Comic Neue Bold when installed, otherwise DejaVu Sans Bold.
std::string defaultFontPath();

class TextCache {
 public:
  /// What a text's texture is made of; `text` is borrowed (a lookup copies nothing).
  struct Key {
    std::string_view text;
    int pixelSize = 0;
    std::uint32_t fill = 0;     ///< RGB, alpha applied at draw time
    std::uint32_t outline = 0;  ///< RGBA, 0 = none
    int align = 0;
  };
  /// Where and how a text is drawn through a view.
  struct Placement {
    Key key;
    SDL_FPoint anchorAt{};  ///< output pixel of the text's anchor
    float stretchX = 1;     ///< horizontal stretch of the texture
  };
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };

  /// An empty `fontPath` tries the installed fonts only.
  TextCache(SDL_Renderer* renderer, std::string fontPath, OnceLog& log);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// How `text` is drawn through `view`; false when it draws nothing (empty, transparent,
  /// smaller than a pixel, or no font).
  bool place(const TextItem& text, const ViewTransform& view, Placement* out);
  /// The texture of `key`, made now if it is not cached (counted in `work` when given); null,
  /// with one line logged, when it cannot be made.
  const Texture* texture(const Key& key, PainterWork* work);
  bool holds(const Key& key) const;
  /// Forgets every texture (after the renderer lost them).
  void drop();
  void addHeld(HeldTextures* held) const;

 private:
  struct OwnedKey {
    std::string text;
    int pixelSize;
    std::uint32_t fill;
    std::uint32_t outline;
    int align;
  };
  struct Entry {
    OwnedKey key;
    Texture made;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const OwnedKey& k) const;
    std::size_t operator()(const Key& k) const;
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::string_view(a.text) == std::string_view(b.text) && a.pixelSize == b.pixelSize &&
             a.fill == b.fill && a.outline == b.outline && a.align == b.align;
    }
  };

  bool ensureFont();

  SDL_Renderer* renderer_;
  std::string fontPath_;
  OnceLog& log_;
  TTF_Font* font_ = nullptr;
  bool fontFailed_ = false;
  float lineSkipPerPixel_ = 1.2f;  ///< line height / font pixel size of the font
  std::list<Entry> entries_;       ///< most recently used first
  std::unordered_map<OwnedKey, std::list<Entry>::iterator, KeyHash, KeyEqual> index_;
};

}  // namespace engine::sdl
