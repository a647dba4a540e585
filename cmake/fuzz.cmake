# Fuzz targets and the hardening tests' extra pieces.
#
# fuzz/<name>.cpp defines LLVMFuzzerTestOneInput and becomes fuzz_<name>:
#   LD_FUZZ=ON  (clang only)  a libFuzzer program; everything in the build is compiled with
#               -fsanitize=fuzzer-no-link,address,undefined so the fuzzer sees coverage and
#               faults everywhere. Run with scripts/fuzz NAME SECONDS.
#   LD_FUZZ=OFF a plain program that replays files or folders (fuzz/support/replay_main.cpp);
#               CTest replays fuzz/corpus/<name>/ with it (test fuzz_corpus_<name>).
option(LD_FUZZ "Build the fuzz targets with libFuzzer (clang), with ASan and UBSan everywhere" OFF)

file(GLOB LD_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
set(LD_FUZZ_SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/fuzz/support/fuzz_support.cpp)

if(LD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LD_FUZZ needs clang (configure with CC=clang-14 CXX=clang++-14)")
  endif()
  set(LD_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  # Targets are made before this file is read, so the flags go onto each of them.
  function(ld_fuzz_instrument dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        target_compile_options(${t} PRIVATE ${LD_FUZZ_FLAGS})
        target_link_options(${t} PRIVATE -fsanitize=address,undefined)
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
      ld_fuzz_instrument(${sub})
    endforeach()
  endfunction()
  ld_fuzz_instrument(${CMAKE_SOURCE_DIR})
endif()

foreach(src ${LD_FUZZ_TARGET_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set(target fuzz_${name})
  if(LD_FUZZ)
    add_executable(${target} ${src} ${LD_FUZZ_SUPPORT_SOURCES})
    target_compile_options(${target} PRIVATE ${LD_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${target} ${src} ${LD_FUZZ_SUPPORT_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/support/replay_main.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${target} PRIVATE ld_game ld_backend_headless ld_backend_desktop)
  target_compile_definitions(${target} PRIVATE LD_FUZZ_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  if(NOT LD_FUZZ AND IS_DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    add_test(NAME fuzz_corpus_${name} COMMAND ${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_corpus_${name} PROPERTIES TIMEOUT 300)
  endif()
endforeach()

# The hardening tests (tests/whole_game/hardening -> test_whole_game_hardening) run a small
# settings writer under fault injection.
if(TARGET test_whole_game_hardening)
  add_executable(hardening_settings_writer ${CMAKE_SOURCE_DIR}/tests/whole_game/hardening/helpers/settings_writer.cpp)
  target_link_libraries(hardening_settings_writer PRIVATE ld_backend_desktop)
  add_dependencies(test_whole_game_hardening hardening_settings_writer)
  target_compile_definitions(test_whole_game_hardening PRIVATE LD_SETTINGS_WRITER="$<TARGET_FILE:hardening_settings_writer>")
  if(LD_FUZZ)
    target_compile_options(hardening_settings_writer PRIVATE ${LD_FUZZ_FLAGS})
    target_link_options(hardening_settings_writer PRIVATE -fsanitize=address,undefined)
  endif()
endif()
