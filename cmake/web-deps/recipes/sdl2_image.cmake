# PNG and JPEG through libpng and libjpeg (the decoders the desktop uses, made for untrusted
# files: promotion pictures are downloaded), SVG through its built-in nanosvg. No JPEG writer:
# IMG_InitJPG takes the address of libjpeg's compressor functions whether saving is built or
# not, which links the whole compressor (about 100 KB of wasm), so those lines are built only
# with saving (the patch step; it fails when the lines are not found).
web_library(sdl2_image
  SOURCE libsdl2-image
  DEPENDS zlib libpng libjpeg sdl2
  PATCH_COMMAND sed -i -e "/FUNCTION_LOADER(jpeg_CreateCompress,/i #if SDL_IMAGE_SAVE_JPG"
                       -e "/FUNCTION_LOADER(jpeg_destroy_compress,/a #endif" <SOURCE_DIR>/IMG_jpg.c
        COMMAND grep -q -x "#if SDL_IMAGE_SAVE_JPG" <SOURCE_DIR>/IMG_jpg.c
  CMAKE_ARGS -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF
             -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG_SAVE=OFF
             -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON
             -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF
             -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF
             -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF
             -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
             "-DSDL2_DIR=${LD_PREFIX}/lib/cmake/SDL2" "-DZLIB_ROOT=${LD_PREFIX}"
             "-DPNG_ROOT=${LD_PREFIX}" "-DJPEG_ROOT=${LD_PREFIX}")
