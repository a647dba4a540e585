#pragma once
// The sound device as the world drives it. The world owns the model (which source plays
// which clip, delays, the master volume, the global pause); a backend only makes it heard.
// Headless runs use a recording implementation.
#include <cstdint>
#include <string>

namespace engine {

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  /// Starts `clip` (content-relative path, "sounds/pop.ogg") on the voice of source
  /// `sourceId`, from the beginning; a voice plays one clip at a time.
  virtual void play(std::uint64_t sourceId, const std::string& clip, bool loop, float volume) = 0;
  virtual void pause(std::uint64_t sourceId) = 0;
  virtual void resume(std::uint64_t sourceId) = 0;
  virtual void stop(std::uint64_t sourceId) = 0;
  /// Whether the voice still sounds (a non-looping clip ends by itself).
  virtual bool isPlaying(std::uint64_t sourceId) const = 0;
  /// A clip played once, not tied to a source.
  virtual void playOnce(const std::string& clip, float volume) = 0;
  /// 0..1, applies to everything.
  virtual void setMasterVolume(float volume) = 0;
  /// The game stop's global pause: every voice and one-shot holds while paused.
  virtual void setPaused(bool paused) = 0;
};

}  // namespace engine
