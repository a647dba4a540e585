// make_icon: rasterises an SVG picture into a square PNG icon with SDL_image's own SVG
// reader (nanosvg), for the page's favicon, touch icon and web app icons.
//
//   make_icon SVG SIZE OUT.png                       the picture drawn over the whole square
//   make_icon SVG SIZE OUT.png --maskable RRGGBB     the picture at 70 % in the middle of a
//                                                    square of that colour: a launcher may
//                                                    cut any shape inside its middle 80 %
//
// Exit codes: 0 written, 1 the picture cannot be read or the PNG written, 2 a usage error;
// each failure is one line on stderr.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kMaskableShare = 0.7;

int usage(const char* why) {
  std::fprintf(stderr, "make_icon: %s (usage: make_icon SVG SIZE OUT.png [--maskable RRGGBB])\n", why);
  return 2;
}

bool parseColour(const char* text, Uint8* r, Uint8* g, Uint8* b) {
  if (std::strlen(text) != 6) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (*end != '\0') return false;
  *r = Uint8(v >> 16);
  *g = Uint8(v >> 8);
  *b = Uint8(v);
  return true;
}

SDL_Surface* rasterise(const char* svg, int size) {
  SDL_RWops* file = SDL_RWFromFile(svg, "rb");
  if (!file) return nullptr;
  SDL_Surface* picture = IMG_LoadSizedSVG_RW(file, size, size);
  SDL_RWclose(file);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return usage("wrong number of arguments");
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (*end != '\0' || size < 16 || size > 4096) return usage("SIZE must be a whole number from 16 to 4096");
  bool maskable = false;
  Uint8 r = 0, g = 0, b = 0;
  if (argc == 6) {
    if (std::strcmp(argv[4], "--maskable") != 0) return usage("unknown option");
    if (!parseColour(argv[5], &r, &g, &b)) return usage("the colour must be six hex digits, RRGGBB");
    maskable = true;
  }
  const int inner = maskable ? int(size * kMaskableShare + 0.5) : int(size);
  SDL_Surface* picture = rasterise(argv[1], inner);
  if (!picture) {
    std::fprintf(stderr, "make_icon: cannot read %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, int(size), int(size), 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = icon != nullptr;
  if (ok) {
    SDL_FillRect(icon, nullptr, maskable ? SDL_MapRGBA(icon->format, r, g, b, 255) : SDL_MapRGBA(icon->format, 0, 0, 0, 0));
    SDL_SetSurfaceBlendMode(picture, maskable ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect at{int(size - picture->w) / 2, int(size - picture->h) / 2, picture->w, picture->h};
    ok = SDL_BlitSurface(picture, nullptr, icon, &at) == 0 && IMG_SavePNG(icon, argv[3]) == 0;
  }
  if (!ok) std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[3], SDL_GetError());
  SDL_FreeSurface(icon);
  SDL_FreeSurface(picture);
  return ok ? 0 : 1;
}
