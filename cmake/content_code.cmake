# ld_content_code(<variable> <source top>): the sources whose quoted content paths ("art/...",
# "prefabs/....json") name what the game loads itself rather than through a scene (the run
# around the frames, the test adverts' overlay, the grown-ups' gate, the content-wait
# picture). The installed content keeps what they name (cmake/install_content.cmake, through
# cmake/packaging.cmake) and so does the page's (src/web): one list for both.
function(ld_content_code variable top)
  file(GLOB files CONFIGURE_DEPENDS "${top}/src/app/*.cpp" "${top}/src/app/*.h"
       "${top}/src/backend/test_ads/*.cpp" "${top}/src/backend/test_ads/*.h")
  list(APPEND files "${top}/src/engine/link_gate.h" "${top}/src/engine/content_wait.h")
  set(${variable} "${files}" PARENT_SCOPE)
endfunction()
