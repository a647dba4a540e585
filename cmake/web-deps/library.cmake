# web_library(): one library of the browser build, declared by its recipe (recipes/<name>.cmake)
# and added as an external project by the driver (CMakeLists.txt) once every library is known.
#
#   web_library(<name>
#     SOURCE <package>          Debian's source package, unpacked with Debian's patches applied
#     [DEPENDS <library>...]    the libraries it is built against (found in the prefix)
#     [FILES <file>...]         files of this folder the recipe uses (part of its hash)
#     [PROJECT <folder>]        a CMake project of this folder that builds the unpacked tree,
#                               which it gets as -DLD_SOURCE_TREE=<tree>; by default the tree
#                               is the project
#     [CMAKE_ARGS <arg>...]     a CMake build (so is a PROJECT): these on top of the shared
#                               arguments below
#     [PATCH_COMMAND ...]       ExternalProject_Add's options of these names: a change to the
#     [BUILD_IN_SOURCE ON]      tree, or a build of its own
#     [CONFIGURE_COMMAND ...] [BUILD_COMMAND ...] [INSTALL_COMMAND ...])
#
# Every library is installed with CMAKE_INSTALL_PREFIX=${LD_PREFIX} into its own stage
# (DESTDIR=<INSTALL_DIR>) and then merged into the prefix.

# Optimised for size (the page downloads every byte). No threads: the page runs on one
# (docs/web.md, "Threads").
set(LD_WEB_FLAGS "-Os -DNDEBUG")

set(LD_WEB_CMAKE_ARGS
  "-DCMAKE_TOOLCHAIN_FILE=${LD_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake"
  "-DCMAKE_CROSSCOMPILING_EMULATOR=${LD_NODE}"
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=${LD_WEB_FLAGS}"
  "-DCMAKE_CXX_FLAGS_RELEASE=${LD_WEB_FLAGS}"
  "-DCMAKE_INSTALL_PREFIX=${LD_PREFIX}"
  "-DCMAKE_FIND_ROOT_PATH=${LD_PREFIX}"
  "-DCMAKE_PREFIX_PATH=${LD_PREFIX}"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# A CMake build installs into the stage; a build of its own says how in its recipe.
set(LD_WEB_CMAKE_INSTALL
  INSTALL_COMMAND ${CMAKE_COMMAND} -E env DESTDIR=<INSTALL_DIR> ${CMAKE_COMMAND} --install <BINARY_DIR>)

function(web_library name)
  set(passed CMAKE_ARGS PATCH_COMMAND CONFIGURE_COMMAND BUILD_COMMAND INSTALL_COMMAND)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;PROJECT;BUILD_IN_SOURCE" "DEPENDS;FILES;${passed}")
  if(NOT arg_SOURCE)
    message(FATAL_ERROR "web_library(${name}): no SOURCE package")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "web_library(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(options "")
  foreach(key ${passed} BUILD_IN_SOURCE)
    if(DEFINED arg_${key})
      list(APPEND options ${key} ${arg_${key}})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY LD_WEB_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY LD_WEB_${name}_SOURCE ${arg_SOURCE})
  set_property(GLOBAL PROPERTY LD_WEB_${name}_PROJECT "${arg_PROJECT}")
  set_property(GLOBAL PROPERTY LD_WEB_${name}_DEPENDS "${arg_DEPENDS}")
  set_property(GLOBAL PROPERTY LD_WEB_${name}_FILES "${arg_FILES}")
  set_property(GLOBAL PROPERTY LD_WEB_${name}_RECIPE "${CMAKE_CURRENT_LIST_FILE}")
  set_property(GLOBAL PROPERTY LD_WEB_${name}_OPTIONS "${options}")
endfunction()
