# Against our zlib: without it FreeType compiles its own copy with the same public names,
# which then clash with zlib's when the game links both. No bzip2, PNG glyphs, HarfBuzz or
# Brotli: the game's fonts are plain outline fonts. Only the modules they need
# (freetype/ftmodule.h); the drivers left out are never linked: about half of FreeType's code.
web_library(freetype
  SOURCE freetype
  DEPENDS zlib
  FILES freetype/ftmodule.h
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_LIST_DIR}/../freetype/ftmodule.h"
                <SOURCE_DIR>/include/freetype/config/ftmodule.h
  CMAKE_ARGS -DFT_DISABLE_ZLIB=OFF -DFT_REQUIRE_ZLIB=ON "-DZLIB_ROOT=${LD_PREFIX}"
             -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
