// How long a clip takes to start the first time it is played: the content's effects through
// the game's mixer on SDL's silent driver (the mixer runs as with a sound card).
//
// - BM_FirstPlay/<clip>: MixerAudio::play of a clip not yet loaded until it is ready to
//   sound, on the desktop: the clip is decoded on the mixer's loader thread (WAV: at once on
//   the caller's), the voice waiting meanwhile. The delay a child would hear.
// - BM_Decode/<clip>: the decode alone (Mix_LoadWAV_RW to the device's 44100 Hz stereo),
//   on the calling thread: what a page, which has no loader thread, spends inside the frame
//   that first plays the clip.
//
//   bench_sound_start [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/sdl/mixer_audio.h"

namespace {

using Clock = std::chrono::steady_clock;

/// The content's sound files by content path ("sounds/pop.ogg"), the long music left out:
/// it streams rather than decoding whole.
std::vector<std::string> effects() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(LD_CONTENT_DIR) + "/sounds")) {
    const std::string name = e.path().filename().string();
    const std::string ext = e.path().extension().string();
    if ((ext == ".ogg" || ext == ".wav") && name.rfind("music-", 0) != 0) out.push_back("sounds/" + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void firstPlay(benchmark::State& state, const std::string& clip) {
  engine::sdl::MixerAudio audio(LD_CONTENT_DIR);
  std::string error;
  for (auto _ : state) {
    if (!audio.open(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto start = Clock::now();
    audio.play(1, clip, false, 0);
    if (!audio.waitUntilLoaded(std::chrono::seconds(5))) {
      state.SkipWithError("the clip did not load");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    audio.close();  // forgets the clip: the next round decodes it again
  }
}

void decode(benchmark::State& state, const std::string& clip) {
  Mix_Init(MIX_INIT_OGG);  // the mixer closed by the runs before undoes it
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    state.SkipWithError(Mix_GetError());
    return;
  }
  const std::string path = std::string(LD_CONTENT_DIR) + "/" + clip;
  for (auto _ : state) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) {
      state.SkipWithError(Mix_GetError());
      break;
    }
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return 1;
  Mix_Init(MIX_INIT_OGG);
  for (const std::string& clip : effects()) {
    benchmark::RegisterBenchmark(("BM_FirstPlay/" + clip).c_str(), firstPlay, clip)
        ->UseManualTime()
        ->Iterations(20)  // each round opens and closes the device: tens of ms beside the timed part
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Decode/" + clip).c_str(), decode, clip)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Mix_Quit();
  SDL_Quit();
  return 0;
}
