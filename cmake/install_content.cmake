# Installs the part of content/ that the game plays (run at install time, by cmake --install
# and by cpack). A file goes in when the game's scenes need it:
#   - every scene except the development scenes (LD_DEVELOPMENT_SCENES), and each one's bot
#     replay (replays/<Scene>.txt, for --autoplay);
#   - every picture, sound and prefab those scenes name, and what those prefabs name in turn;
#   - the pictures and prefabs the game binary names itself (paths written in LD_CONTENT_CODE:
#     the ad overlay's pictures, the grown-ups' gate the engine places), with what those
#     prefabs name;
#   - project.json and settings.json.
# Development scenes, what only they use, and the notes (INDEX.md) stay out.
#
# Set by the caller: LD_CONTENT_SOURCE (the content folder), LD_CONTENT_DESTINATION
# (relative to the install prefix), LD_DEVELOPMENT_SCENES, LD_CONTENT_CODE (source files).
cmake_policy(VERSION 3.20)  # install scripts start with no policies set

set(wanted project.json settings.json)
set(queue)
file(GLOB scenes RELATIVE "${LD_CONTENT_SOURCE}" "${LD_CONTENT_SOURCE}/scenes/*.json")
foreach(scene ${scenes})
  get_filename_component(name "${scene}" NAME_WE)
  if(NOT name IN_LIST LD_DEVELOPMENT_SCENES)
    list(APPEND wanted "${scene}")
    list(APPEND queue "${scene}")
    if(EXISTS "${LD_CONTENT_SOURCE}/replays/${name}.txt")
      list(APPEND wanted "replays/${name}.txt")
    endif()
  endif()
endforeach()

# Quoted content paths in a file: "art/...", "sounds/..." and "prefabs/....json".
function(ld_named_paths file out)
  file(STRINGS "${file}" lines REGEX "\"(art|sounds|prefabs)/")
  set(found)
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "\"(art|sounds|prefabs)/[^\"]+\"" quoted "${line}")
    foreach(q IN LISTS quoted)
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" path "${q}")
      list(APPEND found "${path}")
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

foreach(source IN LISTS LD_CONTENT_CODE)
  ld_named_paths("${source}" named)
  foreach(path IN LISTS named)
    if(NOT path IN_LIST wanted AND EXISTS "${LD_CONTENT_SOURCE}/${path}")
      list(APPEND wanted "${path}")
      if(path MATCHES "^prefabs/.*\\.json$")
        list(APPEND queue "${path}")
      endif()
    endif()
  endforeach()
endforeach()

while(queue)
  list(POP_FRONT queue current)
  ld_named_paths("${LD_CONTENT_SOURCE}/${current}" named)
  foreach(path IN LISTS named)
    if(NOT path IN_LIST wanted)
      if(NOT EXISTS "${LD_CONTENT_SOURCE}/${path}")
        message(FATAL_ERROR "${LD_CONTENT_SOURCE}/${current} names ${path}, which is not in the content")
      endif()
      list(APPEND wanted "${path}")
      if(path MATCHES "^prefabs/.*\\.json$")
        list(APPEND queue "${path}")
      endif()
    endif()
  endforeach()
endwhile()

list(SORT wanted)
foreach(path IN LISTS wanted)
  get_filename_component(folder "${path}" DIRECTORY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${LD_CONTENT_DESTINATION}/${folder}" TYPE FILE
       FILES "${LD_CONTENT_SOURCE}/${path}")
endforeach()
