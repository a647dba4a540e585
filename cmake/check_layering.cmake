# The CTest test "layering" (cmake -DLD_SOURCE_DIR=... -P cmake/check_layering.cmake): the
# layers' sources include only what their layer may use, so the engine and the game build
# on every platform, no game code reaches a backend, and the game folders include each other
# only along the edges of their table (LD_LAYERING_TABLE, by default cmake/game_folders.cmake
# beside this file), which form no cycle.
#
#   src/engine        the C++ standard library, nlohmann/json, and the engine itself
#   game folders      the above, the game folders the table allows, and pugixml (the
#                     promotion's XML)
#   src/backend/sdl, src/backend/headless   not the desktop's services, not the binary
#   src/backend/web   the engine, the SDL backend and itself: not the desktop's, not the binary
#   src/backend/test_ads   the C++ standard library, the engine and itself: the platforms (src/app,
#                     src/web) make it, and no other backend includes it
#
# A system header written with ".h" (POSIX, SDL, curl) is a platform's: never in the engine
# or the game. A folder of src/ that is neither a layer nor in the table fails too: a new
# game folder states what it may include before it includes anything.
cmake_policy(VERSION 3.20)  # scripts start with no policies set
if(NOT LD_LAYERING_TABLE)
  set(LD_LAYERING_TABLE "${CMAKE_CURRENT_LIST_DIR}/game_folders.cmake")
endif()
include("${LD_LAYERING_TABLE}")
set(layers engine backend app web)
set(problems "")

# The table: allowed_<folder> lists what <folder> may include.
set(game_folders "")
foreach(entry IN LISTS LD_GAME_FOLDER_EDGES)
  string(REGEX MATCH "^([a-z_]+):(.*)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "${LD_LAYERING_TABLE}: \"${entry}\" is not \"folder: folders it may include\"")
  endif()
  set(from "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" to)
  string(REGEX REPLACE "[ \t]+" ";" to "${to}")
  list(APPEND game_folders "${from}")
  set(allowed_${from} ${to})
endforeach()
foreach(from ${game_folders})
  foreach(to ${allowed_${from}})
    if(NOT to IN_LIST game_folders)
      list(APPEND problems "${LD_LAYERING_TABLE}: ${from} may include ${to}, which is not a folder of the table")
    endif()
  endforeach()
endforeach()

# No cycle: take away, round after round, the folders that include none of those left.
set(left ${game_folders})
while(left)
  set(taken "")
  foreach(from ${left})
    set(waits FALSE)
    foreach(to ${allowed_${from}})
      if(to IN_LIST left)
        set(waits TRUE)
      endif()
    endforeach()
    if(NOT waits)
      list(APPEND taken ${from})
    endif()
  endforeach()
  if(NOT taken)
    list(JOIN left ", " cycle)
    list(APPEND problems "${LD_LAYERING_TABLE}: the allowed includes go round in a cycle among ${cycle}")
    break()
  endif()
  list(REMOVE_ITEM left ${taken})
endwhile()

file(GLOB folders RELATIVE "${LD_SOURCE_DIR}/src" "${LD_SOURCE_DIR}/src/*")
foreach(folder ${folders})
  if(IS_DIRECTORY "${LD_SOURCE_DIR}/src/${folder}" AND NOT folder IN_LIST layers AND NOT folder IN_LIST game_folders)
    list(APPEND problems "src/${folder}: a folder the table (${LD_LAYERING_TABLE}) does not name: add it with the game folders it may include")
  endif()
endforeach()

# check_folder(FOLDER QUOTED ANGLED [WHY]): every include of src/FOLDER matches QUOTED (a
# "header") or ANGLED (a <header>); WHY follows a line that does not.
function(check_folder folder allowed_quoted allowed_angled)
  set(why "${ARGN}")
  file(GLOB_RECURSE sources "${LD_SOURCE_DIR}/src/${folder}/*.h" "${LD_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown "${LD_SOURCE_DIR}" "${source}")
    foreach(line ${lines})
      string(REGEX MATCH "[<\"][^>\"]*[>\"]" header "${line}")
      if(header MATCHES "^\"")
        if(NOT header MATCHES "${allowed_quoted}")
          list(APPEND problems "${shown}: ${header}${why}")
        endif()
      elseif(NOT header MATCHES "${allowed_angled}")
        list(APPEND problems "${shown}: ${header}${why}")
      endif()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

set(standard "^<[a-z_]+>$")
check_folder(engine "^\"engine/" "${standard}|^<nlohmann/")
foreach(folder ${game_folders})
  set(may engine ${folder} ${allowed_${folder}})
  list(JOIN may "|" alternatives)
  list(JOIN may ", " listed)
  check_folder(${folder} "^\"(${alternatives})/" "${standard}|^<nlohmann/|^<pugixml\\.hpp>$"
    " (${folder} may include ${listed})")
endforeach()
foreach(folder backend/sdl backend/headless)
  check_folder(${folder} "^\"(engine|backend/sdl|backend/headless)/" ".")
endforeach()
check_folder(backend/web "^\"(engine|backend/sdl|backend/web)/" ".")
check_folder(backend/test_ads "^\"(engine|backend/test_ads)/" "${standard}" " (backend/test_ads may include engine, backend/test_ads)")

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "includes across the layers (the pictures at the top of ARCHITECTURE.md):\n  ${listed}")
endif()
message(STATUS "layering: the engine, the game folders and the shared backends include only what they may")
