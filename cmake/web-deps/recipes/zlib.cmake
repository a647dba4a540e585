# zlib's CMake makes a shared and a static library of the same name: its own configure.
web_library(zlib
  SOURCE zlib
  BUILD_IN_SOURCE ON
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env "CFLAGS=${LD_WEB_FLAGS}"
                    emconfigure ./configure --static "--prefix=${LD_PREFIX}"
  BUILD_COMMAND emmake make libz.a
  INSTALL_COMMAND emmake make install DESTDIR=<INSTALL_DIR>)
