# WAV built in, OGG Vorbis through its built-in stb_vorbis; no external player (no processes
# in a browser), no MIDI, MOD, MP3, FLAC or Opus.
web_library(sdl2_mixer
  SOURCE libsdl2-mixer
  DEPENDS sdl2
  CMAKE_ARGS -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF
             -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF
             -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
             "-DSDL2_DIR=${LD_PREFIX}/lib/cmake/SDL2")
