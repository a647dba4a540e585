#pragma once
// Plays the world's sound through SDL2_mixer: 44100 Hz stereo, 32 channels.
// Each source gets a channel of its own while its clip sounds; one-shots take any free
// channel. Clips are decoded once and kept, by content path. A clip that is missing or
// cannot be decoded gets one diagnostic line and stays silent.
//
// Call it from one thread (the main loop). Before open() succeeds, everything is silent.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio_out.h"

struct Mix_Chunk;

namespace engine::sdl {

class MixerAudio : public AudioOut {
 public:
  static constexpr int kChannels = 32;

  explicit MixerAudio(std::string contentDir);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  /// Starts SDL audio and opens the device; false with `error` set when there is none.
  bool open(std::string* error);
  void close();
  bool isOpen() const { return open_; }

  void play(std::uint64_t sourceId, const std::string& clip, bool loop, float volume) override;
  void pause(std::uint64_t sourceId) override;
  void resume(std::uint64_t sourceId) override;
  void stop(std::uint64_t sourceId) override;
  bool isPlaying(std::uint64_t sourceId) const override;
  void playOnce(const std::string& clip, float volume) override;
  void setMasterVolume(float volume) override;
  void setPaused(bool paused) override;

 private:
  struct Channel {
    enum class Use { Free, Source, OneShot } use = Use::Free;
    std::uint64_t source = 0;
    Mix_Chunk* chunk = nullptr;
    bool loop = false;
    float volume = 1;
    bool heldBySource = false;  ///< pause(source)
    bool waiting = false;       ///< started during the global pause: begins on resume
  };

  Mix_Chunk* chunk(const std::string& clip);
  /// A channel to use, or -1 (all busy, reported once).
  int claimChannel();
  void start(int channel);
  void release(int channel);
  bool sounds(int channel) const;
  void applyVolume(int channel);

  std::string contentDir_;
  bool open_ = false;
  bool audioStarted_ = false;
  float master_ = 1;
  bool paused_ = false;
  bool reportedBusy_ = false;
  std::vector<Channel> channels_;
  std::unordered_map<std::uint64_t, int> sourceChannel_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  ///< null: could not be loaded
};

}  // namespace engine::sdl
