# SDL2 without its configure step (about 160 checks, each an emcc link, one after another: a
# quarter of an hour on two cores): its source list compiled by a project of ours (sdl2/)
# against the configuration header SDL2 ships for emscripten, with what a page does not use
# left out (sdl2/SDL_config.h). Installed as CMake's and pkg-config's SDL2 (targets
# SDL2::SDL2-static, SDL2::SDL2, SDL2::SDL2main), which SDL2_image, SDL2_mixer, SDL2_ttf and
# the game's web build find.
web_library(sdl2
  SOURCE libsdl2
  PROJECT sdl2)
