# The CTest test "layering" (cmake -DLD_SOURCE_DIR=... -P cmake/check_layering.cmake): the
# layers' sources include only what their layer may use, so the engine and the game build
# on every platform and no game code reaches a backend.
#
#   src/engine        the C++ standard library, nlohmann/json, and the engine itself
#   game folders      the above, the game folders, and pugixml (the promotion's XML)
#   src/backend/sdl, src/backend/headless   not the desktop's services, not the binary
#   src/backend/web   the engine, the SDL backend and itself: not the desktop's, not the binary
#
# A system header written with ".h" (POSIX, SDL, curl) is a platform's: never in the engine
# or the game.
set(game_dirs shell washing hanging dressup ads promo consent services game)
string(REPLACE ";" "|" game_alternatives "${game_dirs}")
set(problems "")

function(check_folder folder allowed_quoted allowed_angled)
  file(GLOB_RECURSE sources "${LD_SOURCE_DIR}/src/${folder}/*.h" "${LD_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH shown "${LD_SOURCE_DIR}" "${source}")
    foreach(line ${lines})
      string(REGEX MATCH "[<\"][^>\"]*[>\"]" header "${line}")
      if(header MATCHES "^\"")
        if(NOT header MATCHES "${allowed_quoted}")
          list(APPEND problems "${shown}: ${header}")
        endif()
      elseif(NOT header MATCHES "${allowed_angled}")
        list(APPEND problems "${shown}: ${header}")
      endif()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

set(standard "^<[a-z_]+>$")
check_folder(engine "^\"engine/" "${standard}|^<nlohmann/")
foreach(dir ${game_dirs})
  check_folder(${dir} "^\"(engine|${game_alternatives})/" "${standard}|^<nlohmann/|^<pugixml\\.hpp>$")
endforeach()
foreach(dir backend/sdl backend/headless)
  check_folder(${dir} "^\"(engine|backend/sdl|backend/headless)/" ".")
endforeach()
check_folder(backend/web "^\"(engine|backend/sdl|backend/web)/" ".")

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "includes across the layers (the layer picture at the top of ARCHITECTURE.md):\n  ${listed}")
endif()
message(STATUS "layering: the engine, the game and the shared backends include only what they may")
