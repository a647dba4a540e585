#pragma once
// Plays the world's sound through SDL2_mixer: 44100 Hz stereo, 32 channels and one stream.
// Each source gets a channel of its own while its clip sounds; one-shots take any free
// channel. The clips come from the clip loader (clip_loader.h): a voice asked for while its
// clip decodes, or while its file is on its way, waits and starts when the clip is ready
// (isPlaying() is already true). Voices asked for before open() wait the same way, so the
// window can show its first frame before the sound device is opened.
//
// Long tracks stream instead: decoded bit by bit as they play (SDL_mixer's music stream),
// never held whole (the title music decoded whole is 6.8 MB of samples). The rule: a
// looping compressed clip on a source whose file is at least kStreamFromBytes streams, if
// the stream is free; SDL_mixer has one, so one such voice streams at a time, and another
// one asked for while it sounds (or holds, paused) decodes whole like any other clip. The
// content's only long loop is the background music; what loops under it (the machine) is
// short and decodes whole, as short loops should: they restart often and cost little held.
// Opening a stream reads the file and the decoder's headers (about a millisecond) on
// the caller's thread, so it needs no loader, which the page does not have.
//
// Call the public operations from one thread (the main loop); the loader thread shares
// the state under a lock. Until open() succeeds nothing sounds (voices wait); after close()
// every voice is dropped.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/sdl/clip_loader.h"
#include "engine/audio_out.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;  // as SDL_mixer.h declares it

namespace engine::sdl {

class MixerAudio : public AudioOut {
 public:
  static constexpr int kChannels = 32;
  /// Compressed looping clips from this file size on stream (about 20 s of the content's
  /// Vorbis; 4 MB of samples decoded whole).
  static constexpr long kStreamFromBytes = 64 * 1024;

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
  /// Where there is no loader thread (a page): open() only opens the device, and what it and
  /// later plays would do at once (opening the stream voice's file, decoding a compressed
  /// clip) waits for decodeStep(), one piece a call, so that no one frame holds all of it.
  /// Voices wait for it as they wait for the loader. Call before open().
  void decodeInSteps() { clips_.decodeInSteps(); }
  /// In steps: one piece of the waiting work, the stream voice's file opened or else the
  /// oldest clip asked for decoded, of those whose files are here. False when nothing of
  /// that waits or the device is not open.
  bool decodeStep();
  /// In steps, where content files arrive while the game runs (a page's sounds come after
  /// its first frame): `coming(path)` is the size in bytes of a file at `path` that is on its
  /// way, or -1 when it is here or will not come. A voice whose clip is on its way waits for
  /// it, as for its decoding (no diagnostic), and a looping one streams by the size it will
  /// have.
  void setFilesComing(std::function<long(const std::string& path)> coming) { clips_.setFilesComing(std::move(coming)); }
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
  struct Channel {
    enum class Use { Free, Source, OneShot } use = Use::Free;
    std::uint64_t source = 0;
    std::string clip;
    Mix_Chunk* chunk = nullptr;  ///< null while the clip is still decoding, and on the stream
    bool loop = false;
    float volume = 1;
    bool heldBySource = false;  ///< pause(source)
    bool begun = false;         ///< handed to SDL_mixer; until then it waits (clip, device or pause)
  };
  /// The open stream of the stream voice: the file's bytes, which the decoder reads as it
  /// plays, and the decoder over them.
  struct Stream {
    std::vector<unsigned char> bytes;
    Mix_Music* music = nullptr;
  };
  using Lock = std::unique_lock<std::mutex>;
  /// channels_[kStreamVoice] is the stream's voice, not a mixer channel.
  static constexpr int kStreamVoice = kChannels;

  /// Starts or ends the voices waiting for the clip `name` (null: it failed).
  void clipDecoded(const std::string& name, Mix_Chunk* chunk);
  /// A channel to use, or -1 (all busy, reported once).
  int claimChannel();
  /// Claims a channel for `name` with its volume (the caller sets the rest and calls
  /// tryStart); -1 when nothing will sound.
  int startVoice(const std::string& name, float volume);
  /// Whether `name` played on a source with `loop` would stream, the stream being free.
  bool streams(const std::string& name, bool loop);
  /// Opens the stream voice's clip; false (one line logged, the clip marked failed) when it
  /// cannot be read or decoded.
  bool openStream();
  void tryStart(int channel);
  /// Pauses and resumes a begun voice, channel or stream.
  void hold(int channel);
  void letGo(int channel);
  void release(int channel);
  bool sounds(int channel) const;
  void applyVolume(int channel);

  mutable std::mutex mutex_;
  bool open_ = false;
  bool accepting_ = true;  ///< false after close(): everything is dropped
  bool audioStarted_ = false;
  float master_ = 1;
  bool paused_ = false;
  bool reportedBusy_ = false;
  std::vector<Channel> channels_;
  std::unordered_map<std::uint64_t, int> sourceChannel_;
  Stream stream_;
  ClipLoader clips_;  ///< shares mutex_
};

}  // namespace engine::sdl
