#pragma once
// The sound device of headless runs: records what the world asked to be heard, so tests can
// check it, and keeps a voice "playing" until it is stopped (a clip's own end is not modelled).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio_out.h"

namespace engine::headless {

class RecordingAudio : public AudioOut {
 public:
  struct Call {
    std::string what;  ///< "play", "pause", "resume", "stop", "once", "volume", "paused"
    std::uint64_t source = 0;
    std::string clip;
    float value = 0;
  };
  void play(std::uint64_t id, const std::string& clip, bool loop, float volume) override;
  void pause(std::uint64_t id) override;
  void resume(std::uint64_t id) override;
  void stop(std::uint64_t id) override;
  bool isPlaying(std::uint64_t id) const override;
  void playOnce(const std::string& clip, float volume) override;
  void setMasterVolume(float v) override;
  void setPaused(bool p) override;

  /// Every call in order, while recordCalls is set (tests read them).
  std::vector<Call> calls;
  /// Off for the game's own headless runs and its silent fallback, which nobody reads: the
  /// world sets the master volume every frame, so a record would grow for as long as it plays.
  bool recordCalls = true;
  float masterVolume = 1;
  bool paused = false;
  /// Clips played (one-shots and sources), in order.
  std::vector<std::string> clipsPlayed() const;
  std::size_t countPlays(const std::string& clip) const;

 private:
  struct Voice {
    std::string clip;
    bool playing = false, paused = false;
  };
  void record(Call call);
  std::map<std::uint64_t, Voice> voices_;  ///< started and not stopped since
};

}  // namespace engine::headless
