# cmake -DLIBRARY=<name> -DHASH=<hash> -DSTAGE=<stage root> -DPREFIX=<prefix> -P merge.cmake
#
# Replaces the library's files in the prefix with those of its stage: the files of the build
# merged before (listed in .libraries/<name>.files) go first, so that nothing a recipe no
# longer installs stays behind. .libraries/<name>-<hash> tells which build is merged.
foreach(v LIBRARY HASH STAGE PREFIX)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "merge.cmake: ${v} is not set")
  endif()
endforeach()
set(records "${PREFIX}/.libraries")
set(manifest "${records}/${LIBRARY}.files")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" merged)
  foreach(f ${merged})
    file(REMOVE "${PREFIX}/${f}")
  endforeach()
endif()
file(GLOB markers "${records}/${LIBRARY}-*")
file(REMOVE ${markers} "${manifest}")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
file(MAKE_DIRECTORY "${records}")
execute_process(COMMAND cp -a "${STAGE}/." "${PREFIX}/" COMMAND_ERROR_IS_FATAL ANY)
list(JOIN files "\n" text)
file(WRITE "${manifest}" "${text}\n")
file(TOUCH "${records}/${LIBRARY}-${HASH}")
