#pragma once
// The renderers the render benchmarks draw with: SDL's software renderer on a surface (always),
// and the accelerated renderer of a window when a display is there (`xvfb-run -a`). Frames are
// timed as fast as they go: no waiting for the display's refresh.
#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Target {
  std::string name;  ///< "software" or "window-<renderer>"
  SDL_Renderer* renderer = nullptr;
  bool present = false;
};

/// The targets and what they draw on; the window and the surface go with it.
struct RenderTargets {
  std::vector<std::unique_ptr<Target>> all;
  SDL_Surface* surface = nullptr;
  SDL_Window* window = nullptr;

  RenderTargets(int width, int height, bool withWindow) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    auto software = std::make_unique<Target>();
    software->name = "software";
    software->renderer = SDL_CreateSoftwareRenderer(surface);
    all.push_back(std::move(software));
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (withWindow && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_SHOWN);
      SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      if (r) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(r, &info);
        auto t = std::make_unique<Target>();
        t->name = std::string("window-") + (info.name ? info.name : "?");
        t->renderer = r;
        t->present = true;
        all.push_back(std::move(t));
      }
    }
    if (all.size() == 1) std::printf("no window renderer (no display?): software renderer only\n");
  }
  /// Drops the targets, then the window (and its renderer) and the surface; once is enough.
  void close() {
    all.clear();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
  }
  ~RenderTargets() { close(); }
  RenderTargets(const RenderTargets&) = delete;
  RenderTargets& operator=(const RenderTargets&) = delete;
};

}  // namespace bench
