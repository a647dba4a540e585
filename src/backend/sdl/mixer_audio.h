#pragma once
// Plays the world's sound through SDL2_mixer: 44100 Hz stereo, 32 channels.
// Each source gets a channel of its own while its clip sounds; one-shots take any free
// channel. Clips are decoded once and kept, by content path. A clip that is missing or
// cannot be decoded gets one diagnostic line and stays silent.
//
// Decoding a compressed track whole takes tens of milliseconds (the title music: 50 ms),
// so only WAV clips decode at once on the caller's thread; every other clip decodes on a
// loader thread, and a voice asked for meanwhile waits and starts when its clip is ready
// (isPlaying() is already true). Voices asked for before open() wait the same way, so the
// window can show its first frame before the sound device is opened.
//
// Call the public operations from one thread (the main loop); the loader thread shares
// the state under a lock. Until open() succeeds nothing sounds (voices wait); after close()
// every voice is dropped.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_out.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace engine::sdl {

class MixerAudio : public AudioOut {
 public:
  static constexpr int kChannels = 32;

  explicit MixerAudio(std::string contentDir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  /// Starts SDL audio and opens the device; false with `error` set when there is none.
  /// Voices asked for before it keep waiting after a failure, for another try.
  bool open(std::string* error);
  /// Halts everything and frees the clips; the mixer is silent from then on.
  void close();
  bool isOpen() const;
  /// Blocks until every clip asked for so far has been decoded or has failed, for at most
  /// `limit`; false when time ran out or the device is not open. For tests and benchmarks.
  bool waitUntilLoaded(std::chrono::milliseconds limit) const;

  void play(std::uint64_t sourceId, const std::string& clip, bool loop, float volume) override;
  void pause(std::uint64_t sourceId) override;
  void resume(std::uint64_t sourceId) override;
  void stop(std::uint64_t sourceId) override;
  bool isPlaying(std::uint64_t sourceId) const override;
  void playOnce(const std::string& clip, float volume) override;
  void setMasterVolume(float volume) override;
  void setPaused(bool paused) override;

 private:
  struct Clip {
    enum class State { Queued, Ready, Failed } state = State::Queued;
    Mix_Chunk* chunk = nullptr;
  };
  struct Channel {
    enum class Use { Free, Source, OneShot } use = Use::Free;
    std::uint64_t source = 0;
    std::string clip;
    Mix_Chunk* chunk = nullptr;  ///< null while the clip is still decoding
    bool loop = false;
    float volume = 1;
    bool heldBySource = false;  ///< pause(source)
    bool begun = false;         ///< handed to SDL_mixer; until then it waits (clip, device or pause)
  };
  using Lock = std::unique_lock<std::mutex>;

  /// The clip's entry, made (and decoded, or queued for the loader) on first use.
  Clip& clip(const std::string& name);
  Mix_Chunk* decode(const std::string& name) const;
  /// Records a decoded clip (null: it failed) and starts or ends the voices waiting for it.
  void finish(const std::string& name, Mix_Chunk* chunk);
  void loaderLoop();
  void stopLoader(Lock& lock);
  /// A channel to use, or -1 (all busy, reported once).
  int claimChannel();
  /// Claims a channel for `name` with its volume (the caller sets the rest and calls
  /// tryStart); -1 when nothing will sound.
  int startVoice(const std::string& name, float volume);
  void tryStart(int channel);
  void release(int channel);
  bool sounds(int channel) const;
  void applyVolume(int channel);

  const std::string contentDir_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;  ///< queue, results and stop, both ways
  bool open_ = false;
  bool accepting_ = true;  ///< false after close(): everything is dropped
  bool audioStarted_ = false;
  float master_ = 1;
  bool paused_ = false;
  bool reportedBusy_ = false;
  std::vector<Channel> channels_;
  std::unordered_map<std::uint64_t, int> sourceChannel_;
  std::unordered_map<std::string, Clip> clips_;
  std::deque<std::string> queue_;  ///< clips waiting for the loader thread
  int decoding_ = 0;               ///< clips the loader has taken and not finished
  bool stopLoader_ = false;
  /// An SDL thread, not a std::thread: SDL frees what a thread keeps for SDL_GetError() only
  /// when the thread is its own.
  SDL_Thread* loader_ = nullptr;
};

}  // namespace engine::sdl
