web_library(sdl2_ttf
  SOURCE libsdl2-ttf
  DEPENDS zlib freetype sdl2
  CMAKE_ARGS -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
             "-DSDL2_DIR=${LD_PREFIX}/lib/cmake/SDL2" "-DFREETYPE_DIR=${LD_PREFIX}"
             "-Dfreetype_DIR=${LD_PREFIX}/lib/cmake/freetype")
