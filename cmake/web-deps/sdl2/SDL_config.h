#ifndef SDL_config_h_
#define SDL_config_h_
/* SDL2 for a web page: emscripten's configuration without the parts a page does not use.
   No threads (the page runs on one), no joystick, game controller, haptic, sensor or power
   support (nothing reads them; the controller database alone is tens of kilobytes), no
   shared objects, no disk audio, no iconv. Video, events, touch, mouse, keyboard, audio, timers,
   read/write streams and the renderers (GL ES 2, software) stay. */
#include "SDL_platform.h"
#include "SDL_config_emscripten.h"
#undef SDL_JOYSTICK_EMSCRIPTEN
#define SDL_JOYSTICK_DISABLED 1
#undef SDL_HIDAPI_DISABLED
#define SDL_HIDAPI_DISABLED 1
#undef SDL_HAPTIC_DISABLED
#define SDL_HAPTIC_DISABLED 1
#undef SDL_SENSOR_DUMMY
#define SDL_SENSOR_DISABLED 1
#undef SDL_POWER_EMSCRIPTEN
#define SDL_POWER_DISABLED 1
#undef SDL_LOADSO_DLOPEN
#define SDL_LOADSO_DISABLED 1
#undef SDL_AUDIO_DRIVER_DISK
#undef SDL_THREAD_PTHREAD
#undef SDL_THREAD_PTHREAD_RECURSIVE_MUTEX
/* SDL's own text conversions (UTF-8, UTF-16, UTF-32, UCS-2, UCS-4, ASCII, Latin-1) rather than
   the C library's iconv, whose tables of legacy character sets are 140 KB of the page's wasm. */
#undef HAVE_ICONV
#undef HAVE_ICONV_H
/* No YUV textures or conversions, no run-length encoded surfaces (nothing makes them). */
#define SDL_HAVE_YUV 0
#define SDL_HAVE_RLE 0
#endif
