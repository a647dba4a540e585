#pragma once
// Plays the world's sound through SDL2_mixer: 44100 Hz stereo, 32 channels and one stream.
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
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio_out.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;  // as SDL_mixer.h declares it
struct SDL_Thread;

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
  void decodeInSteps() { inSteps_ = true; }
  /// In steps: one piece of the waiting work, the stream voice's file opened or else the
  /// oldest clip asked for decoded, of those whose files are here. False when nothing of
  /// that waits or the device is not open.
  bool decodeStep();
  /// In steps, where content files arrive while the game runs (a page's sounds come after
  /// its first frame): `coming(path)` is the size in bytes of a file at `path` that is on its
  /// way, or -1 when it is here or will not come. A voice whose clip is on its way waits for
  /// it, as for its decoding (no diagnostic), and a looping one streams by the size it will
  /// have.
  void setFilesComing(std::function<long(const std::string& path)> coming) { coming_ = std::move(coming); }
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

  const std::string contentDir_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;  ///< queue, results and stop, both ways
  bool open_ = false;
  bool accepting_ = true;  ///< false after close(): everything is dropped
  bool audioStarted_ = false;
  float master_ = 1;
  bool paused_ = false;
  bool reportedBusy_ = false;
  bool inSteps_ = false;  ///< decodeInSteps()
  std::function<long(const std::string&)> coming_;
  /// In steps, the size of `name`'s file while it is on its way, else -1.
  long comingSize(const std::string& name) const;
  std::vector<Channel> channels_;
  std::unordered_map<std::uint64_t, int> sourceChannel_;
  std::unordered_map<std::string, Clip> clips_;
  Stream stream_;
  std::deque<std::string> queue_;  ///< clips waiting for the loader thread
  int decoding_ = 0;               ///< clips the loader has taken and not finished
  bool stopLoader_ = false;
  /// An SDL thread, not a std::thread: SDL frees what a thread keeps for SDL_GetError() only
  /// when the thread is its own.
  SDL_Thread* loader_ = nullptr;
};

}  // namespace engine::sdl
