# The game's folders under src/ and which other game folders each may include, besides itself
# and the engine (checked by cmake/check_layering.cmake, drawn in ARCHITECTURE.md). The edges
# form no cycle: a folder lower in the list never includes one above it.
#
#   shared       the pieces several folders share: the picture switch, the drag gesture, what
#                a reached goal shows, the scene names the code switches to
#   development  the development scenes' pieces (Playground); the installed game leaves them out
#   game         the registry of every behaviour, folder by folder
set(LD_GAME_FOLDER_EDGES
  "game: shell washing hanging dressup ads promo consent services shared development"
  "development: shared"
  "shell: ads promo services shared"
  "consent: promo services shared"
  "hanging: washing shared"
  "washing: shared"
  "dressup: shared"
  "ads: shared"
  "promo: services"
  "services: shared"
  "shared:")

# The folders of the installed game's behaviours (ld_game_folders): all but the registry
# and the development pieces.
set(LD_GAME_FOLDERS)
foreach(entry IN LISTS LD_GAME_FOLDER_EDGES)
  string(REGEX REPLACE ":.*" "" folder "${entry}")
  if(NOT folder MATCHES "^(game|development)$")
    list(APPEND LD_GAME_FOLDERS ${folder})
  endif()
endforeach()
