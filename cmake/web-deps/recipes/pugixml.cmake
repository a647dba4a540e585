# WebAssembly's own exceptions, as the game's web build throws and catches them.
web_library(pugixml
  SOURCE pugixml
  CMAKE_ARGS -DPUGIXML_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS=-fwasm-exceptions)
