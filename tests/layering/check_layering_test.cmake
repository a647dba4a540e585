# The CTest test "layering_table": cmake/check_layering.cmake fails on what it is there to
# catch. Each case lays out a small source tree under LD_WORK_DIR, runs the check on it (with
# the game's own table, or a table of the case's) and wants it to pass, or to fail with a
# line naming the fault.
#
#   cmake -DLD_SOURCE_DIR=<repo> -DLD_WORK_DIR=<scratch folder> -P tests/layering/check_layering_test.cmake
cmake_policy(VERSION 3.20)
set(check "${LD_SOURCE_DIR}/cmake/check_layering.cmake")
set(failures "")

# layering_case(NAME TABLE EXPECTED FILE...): TABLE is "" (the game's table) or its entries
# joined by ","; EXPECTED is "" (the check passes) or text the failing check must print; each
# FILE is "path|its one line".
function(layering_case name table expected)
  set(root "${LD_WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/src/engine")
  foreach(entry ${ARGN})
    string(REGEX MATCH "^([^|]*)\\|(.*)$" matched "${entry}")
    file(WRITE "${root}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}\n")
  endforeach()
  set(args -DLD_SOURCE_DIR=${root})
  if(table)
    string(REPLACE "," "\" \"" quoted "${table}")
    file(WRITE "${root}/table.cmake" "set(LD_GAME_FOLDER_EDGES \"${quoted}\")\n")
    list(APPEND args -DLD_LAYERING_TABLE=${root}/table.cmake)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} -P "${check}" RESULT_VARIABLE code OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(expected STREQUAL "")
    if(NOT code EQUAL 0)
      list(APPEND failures "${name}: should pass, failed:\n${out}")
    endif()
  elseif(code EQUAL 0)
    list(APPEND failures "${name}: should fail with \"${expected}\", passed")
  else()
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: should fail with \"${expected}\", said:\n${out}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

layering_case(edges_of_the_game "" ""
  "src/hanging/line.h|#include \"washing/holder.h\""
  "src/washing/holder.h|#include \"shared/drag_gesture.h\""
  "src/shell/loading.cpp|#include \"ads/manager.h\""
  "src/game/behaviours.cpp|#include \"development/register.h\""
  "src/backend/test_ads/overlay.cpp|#include \"engine/draw_list.h\""
  "src/app/platform.cpp|#include \"backend/test_ads/overlay.h\"")
layering_case(test_ads_reach_a_backend "" "src/backend/test_ads/overlay.cpp: \"backend/sdl/window.h\" (backend/test_ads may"
  "src/backend/test_ads/overlay.cpp|#include \"backend/sdl/window.h\"")
layering_case(test_ads_reach_a_platform_header "" "src/backend/test_ads/ads.cpp: <pthread.h>"
  "src/backend/test_ads/ads.cpp|#include <pthread.h>")
layering_case(a_backend_reaches_the_test_ads "" "src/backend/sdl/window.cpp: \"backend/test_ads/test_ads.h\""
  "src/backend/sdl/window.cpp|#include \"backend/test_ads/test_ads.h\"")
layering_case(back_along_an_edge "" "src/washing/holder.h: \"hanging/line.h\" (washing may include engine, washing, shared)"
  "src/washing/holder.h|#include \"hanging/line.h\"")
layering_case(game_folder_needs_development "" "src/shell/flow.cpp: \"development/pieces.h\""
  "src/shell/flow.cpp|#include \"development/pieces.h\"")
layering_case(folder_into_the_registry "" "src/promo/ads.cpp: \"game/behaviours.h\""
  "src/promo/ads.cpp|#include \"game/behaviours.h\"")
layering_case(folder_not_in_the_table "" "src/laundromat: a folder the table"
  "src/laundromat/coins.h|#include \"engine/world.h\"")
layering_case(cycle_in_the_table "washing: hanging,hanging: dressup,dressup: washing,shared:"
  "the allowed includes go round in a cycle among washing, hanging, dressup")
layering_case(table_names_a_missing_folder "washing: shelves" "washing may include shelves, which is not a folder of the table")

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "${listed}")
endif()
message(STATUS "layering_table: every case passed")
