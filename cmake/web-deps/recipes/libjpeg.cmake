# CMake's type-size check misreads emcc's output (it found size_t to be 9 bytes): wasm32's
# sizes are given here. No arithmetic coding (JPEG files on the web are Huffman-coded).
web_library(libjpeg
  SOURCE libjpeg-turbo
  CMAKE_ARGS -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
             -DWITH_ARITH_DEC=OFF -DWITH_ARITH_ENC=OFF
             -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4)
