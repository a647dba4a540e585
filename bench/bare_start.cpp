// The bare-SDL floor of start-up and memory: a plain SDL program that opens a window as the
// game does (same flags, accelerated renderer with vsync when there is one), loads the
// textures of one frame and draws that frame with one SDL call per item, presents it
// `--frames` times and exits. The frame comes from a plan file written by
// `bench_scene_render --write-plan SCENE FRAMES FILE` (the scene's frame after FRAMES steps).
// Linked with SDL2, SDL2_image and SDL2_ttf only.
//
//   bench_bare_start --plan FILE --content DIR [--frames N] [--hidden]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bare_frame.h"

int main(int argc, char** argv) {
  std::string planFile, contentDir;
  int frames = 1;
  bool hidden = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plan") == 0 && i + 1 < argc) planFile = argv[++i];
    else if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc) contentDir = argv[++i];
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--hidden") == 0) hidden = true;
  }
  bare::Plan plan;
  if (planFile.empty() || contentDir.empty() || !bare::load(plan, planFile)) {
    std::fprintf(stderr, "usage: bench_bare_start --plan FILE --content DIR [--frames N] [--hidden]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bench_bare_start: %s\n", SDL_GetError());
    return 3;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  TTF_Init();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, plan.width,
                                        plan.height, flags);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bench_bare_start: %s\n", SDL_GetError());
    return 3;
  }
  int code = 0;
  {
    bare::Frame frame;
    std::string error;
    if (!frame.prepare(renderer, plan, contentDir, &error)) {
      std::fprintf(stderr, "bench_bare_start: %s\n", error.c_str());
      code = 1;
    } else {
      for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        frame.drawGeometry();
        SDL_RenderPresent(renderer);
      }
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return code;
}
