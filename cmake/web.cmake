# The browser build and its checks (-DLD_WEB_TESTS=ON, which ./test turns on; `scripts/setup
# web` installs what it needs): the libraries of scripts/web-deps, the game's page (src/web)
# and the bare SDL page of bench/web (the yardstick of the browser budgets), both built with
# emscripten, the browser tests' own Node tools (puppeteer-core, installed from
# tests/web/package-lock.json into build/web/node) and the browser checks of tests/web, run by
# CTest in Debian's headless Chromium.
option(LD_WEB_TESTS "Build the bare web page and run the browser tests in headless Chromium" OFF)
if(NOT LD_WEB_TESTS)
  return()
endif()
if(NOT LD_BENCH)
  message(FATAL_ERROR "LD_WEB_TESTS needs LD_BENCH: the bare page draws plans written by bench_scene_render.")
endif()

set(LD_WEB_DIR "${CMAKE_BINARY_DIR}/web")
# The same cache scripts/web-deps uses when run by hand, so the libraries are built once.
# (web-libs: branches from before the CMake-driven build keep theirs in web-deps.)
if(DEFINED ENV{LD_WEB_DEPS})
  set(default_web_deps "$ENV{LD_WEB_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(default_web_deps "$ENV{XDG_CACHE_HOME}/laundry-day/web-libs")
else()
  set(default_web_deps "$ENV{HOME}/.cache/laundry-day/web-libs")
endif()
set(LD_WEB_DEPS_DIR "${default_web_deps}" CACHE PATH "Cache folder of scripts/web-deps (the prefix of this checkout's recipes in it is linked)")
# A build folder configured before then still names the earlier default, whose layout
# scripts/web-deps refuses: it follows the default (a folder given by LD_WEB_DEPS is kept).
if(NOT DEFINED ENV{LD_WEB_DEPS} AND LD_WEB_DEPS_DIR MATCHES "/laundry-day/web-deps/?$")
  message(STATUS "The browser's libraries move from ${LD_WEB_DEPS_DIR} to ${default_web_deps}")
  set_property(CACHE LD_WEB_DEPS_DIR PROPERTY VALUE "${default_web_deps}")
endif()
# The prefix of this checkout's recipes (a variant of the cache of its own: scripts/web-deps);
# a change to the recipes configures again, and so names the prefix they build into.
file(GLOB_RECURSE web_deps_recipes CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/web-deps/*")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_deps_recipes})
execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-deps" --cache "${LD_WEB_DEPS_DIR}" --where
                OUTPUT_VARIABLE LD_WEB_DEPS_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The pages' own configure steps keep where they found each library: another prefix
# configures them afresh, rather than linking a mixture of the two.
if(NOT "${LD_WEB_PAGES_DEPS_PREFIX}" STREQUAL "${LD_WEB_DEPS_PREFIX}")
  file(REMOVE_RECURSE "${LD_WEB_DIR}/bare" "${LD_WEB_DIR}/game"
       "${CMAKE_CURRENT_BINARY_DIR}/web_bare_page-prefix" "${CMAKE_CURRENT_BINARY_DIR}/web_game_page-prefix")
endif()
set(LD_WEB_PAGES_DEPS_PREFIX "${LD_WEB_DEPS_PREFIX}" CACHE INTERNAL "The libraries' prefix the pages were configured against")

find_program(LD_EM_CONFIG em-config)
find_program(LD_NODE node)
find_program(LD_NPM npm)
find_program(LD_CHROMIUM NAMES chromium chromium-browser)
foreach(tool LD_EM_CONFIG LD_NODE LD_NPM LD_CHROMIUM)
  if(NOT ${tool})
    message(FATAL_ERROR "LD_WEB_TESTS: ${tool} not found; run scripts/setup web (or set ${tool}).")
  endif()
endforeach()
execute_process(COMMAND "${LD_EM_CONFIG}" EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(LD_EMSCRIPTEN_TOOLCHAIN "${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# 1. The libraries (a few minutes the first time; then a check of their stamps). The pages
#    build under the cache's shared lock (scripts/web-deps --run), so that no other build
#    rebuilds the libraries while they compile and link against them.
add_custom_target(web_deps ALL
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-deps" --cache "${LD_WEB_DEPS_DIR}"
  COMMENT "Checking the browser build's libraries (scripts/web-deps)"
  USES_TERMINAL)

set(LD_WEB_BUILD_COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-deps" --cache "${LD_WEB_DEPS_DIR}" --run
    "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs "${CMAKE_COMMAND}" --build <BINARY_DIR>)

# 2. The frames the bare page draws: each scene after 120 steps (the render benchmark's
#    frames, and Synthetic200) and Start's first frame.
file(GLOB_RECURSE LD_CONTENT_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set(plans "${LD_WEB_DIR}/plans")
add_custom_command(
  OUTPUT "${plans}/index.txt" "${plans}/Start-1.plan"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${plans}"
  COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy $<TARGET_FILE:bench_scene_render> --write-plans 120 "${plans}"
  COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy $<TARGET_FILE:bench_scene_render> --write-plan Start 1
          "${plans}/Start-1.plan"
  DEPENDS bench_scene_render ${LD_CONTENT_FILES}
  COMMENT "Writing the bare page's plans"
  VERBATIM)
add_custom_target(web_plans ALL DEPENDS "${plans}/index.txt" "${plans}/Start-1.plan")

# 3. The bare page, a project of its own on the emscripten toolchain. Linking at -O2 and
#    above runs emcc's optimizer, which needs node-acorn's module on NODE_PATH.
include(ExternalProject)
ExternalProject_Add(web_bare_page
  SOURCE_DIR "${CMAKE_SOURCE_DIR}/bench/web"
  BINARY_DIR "${LD_WEB_DIR}/bare"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${LD_EMSCRIPTEN_TOOLCHAIN}"
    -DCMAKE_BUILD_TYPE=Release
    "-DLD_WEB_DEPS_PREFIX=${LD_WEB_DEPS_PREFIX}"
    "-DLD_PLANS_DIR=${plans}"
    "-DLD_CONTENT_DIR=${CMAKE_SOURCE_DIR}/content"
  BUILD_COMMAND ${LD_WEB_BUILD_COMMAND}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS web_deps web_plans)
set(LD_BARE_SITE "${LD_WEB_DIR}/bare/site")

# 4. The game's page: the game's own sources on the same toolchain and libraries
#    (build/web/game/site/, what scripts/web builds into build-web/site/).
ExternalProject_Add(web_game_page
  SOURCE_DIR "${CMAKE_SOURCE_DIR}/src/web"
  BINARY_DIR "${LD_WEB_DIR}/game"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${LD_EMSCRIPTEN_TOOLCHAIN}"
    -DCMAKE_BUILD_TYPE=Release
    "-DLD_WEB_DEPS_PREFIX=${LD_WEB_DEPS_PREFIX}"
  BUILD_COMMAND ${LD_WEB_BUILD_COMMAND}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS web_deps)
set(LD_GAME_SITE "${LD_WEB_DIR}/game/site")
set(LD_WEB_CHECKS "${LD_WEB_DIR}/game/checks")

# 5. The browser tests' Node tools, exactly as locked.
set(node_dir "${LD_WEB_DIR}/node")
add_custom_command(
  OUTPUT "${node_dir}/node_modules/.package-lock.json"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${node_dir}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/tests/web/package.json"
          "${CMAKE_SOURCE_DIR}/tests/web/package-lock.json" "${node_dir}"
  COMMAND "${LD_NPM}" ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY "${node_dir}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tests/web/package.json" "${CMAKE_SOURCE_DIR}/tests/web/package-lock.json"
  COMMENT "Installing the browser tests' Node tools (puppeteer-core)"
  VERBATIM)
add_custom_target(web_node_tools ALL DEPENDS "${node_dir}/node_modules/.package-lock.json")
set(LD_NODE_MODULES "${node_dir}/node_modules")
