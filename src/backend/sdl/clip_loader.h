#pragma once
// The sound mixer's clips: decoded once and kept, by content path, for the voices that play
// them (mixer_audio.h). A clip that is missing or cannot be decoded gets one diagnostic line
// and is marked failed.
//
// Decoding a compressed track whole takes tens of milliseconds (the title music: 50 ms),
// so only WAV clips decode at once on the caller's thread; every other clip decodes on a
// loader thread (started by start(), when the device is open). Where there is no thread (a
// page), clips wait in the queue for decodeNext(), one a call, so that no one frame holds
// all of them; a page's files may also still be on their way (setFilesComing), and a clip
// waits for its file as it waits for its decoding.
//
// The mixer and the loader share the mixer's mutex: every call is made with it held, and
// `decoded` is called with it held, on the loader thread or the caller's.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

struct Mix_Chunk;
struct SDL_Thread;

namespace engine::sdl {

class ClipLoader {
 public:
  struct Clip {
    enum class State { Queued, Ready, Failed } state = State::Queued;
    Mix_Chunk* chunk = nullptr;
  };
  using Lock = std::unique_lock<std::mutex>;
  /// A clip decoded (null: it failed), told to the voices waiting for it.
  using Decoded = std::function<void(const std::string& name, Mix_Chunk* chunk)>;

  /// WAV clips are read and converted, not decoded: quick enough for the main thread.
  static bool decodesAtOnce(const std::string& name);

  /// `contentDir` is prefixed to content paths.
  ClipLoader(std::string contentDir, std::mutex& mutex, Decoded decoded);
  ClipLoader(const ClipLoader&) = delete;
  ClipLoader& operator=(const ClipLoader&) = delete;

  /// No loader thread: clips other than WAV wait for decodeNext(). Before start().
  void decodeInSteps() { inSteps_ = true; }
  bool inSteps() const { return inSteps_; }
  /// `coming(path)`: the size in bytes of a file at `path` that is on its way, or -1 when it
  /// is here or will not come. Asked in steps only.
  void setFilesComing(std::function<long(const std::string& path)> coming) { coming_ = std::move(coming); }
  /// In steps, the size of `name`'s file while it is on its way, else -1.
  long comingSize(const std::string& name) const;
  std::string pathOf(const std::string& name) const;

  /// The device is open: starts the loader thread (not in steps). Without one, the clips
  /// queued so far decode at once, and so will later ones.
  void start();
  /// Stops the loader thread, letting a decode in flight finish (`lock` is let go meanwhile).
  void stop(Lock& lock);
  /// The clip's entry, made on first use: decoded at once when it may be and `deviceOpen`,
  /// else queued.
  Clip& clip(const std::string& name, bool deviceOpen);
  /// Whether `name` is known to have failed.
  bool failed(const std::string& name) const;
  /// `name` cannot be played (its file cannot be read or decoded): a clip not yet decoded
  /// is marked failed, so that it is not tried again.
  void markFailed(const std::string& name);
  /// In steps: decodes the oldest clip queued whose file is here. False when there is none.
  bool decodeNext();
  /// Waits until every clip asked for has been decoded or has failed, for at most `limit`;
  /// false when time ran out.
  bool waitUntilDone(Lock& lock, std::chrono::milliseconds limit) const;
  /// Frees every clip and forgets the queue (the loader stopped; before the device closes).
  void dropClips();

 private:
  Mix_Chunk* decode(const std::string& name) const;
  /// Records a decoded clip and tells the voices.
  void finish(const std::string& name, Mix_Chunk* chunk);
  void loaderLoop();

  const std::string contentDir_;
  std::mutex& mutex_;
  Decoded decoded_;
  mutable std::condition_variable changed_;  ///< queue, results and stop, both ways
  bool inSteps_ = false;
  std::function<long(const std::string&)> coming_;
  std::unordered_map<std::string, Clip> clips_;
  std::deque<std::string> queue_;  ///< clips waiting for the loader thread or decodeNext()
  int decoding_ = 0;               ///< clips the loader has taken and not finished
  bool stopping_ = false;
  /// An SDL thread, not a std::thread: SDL frees what a thread keeps for SDL_GetError() only
  /// when the thread is its own.
  SDL_Thread* thread_ = nullptr;
};

}  // namespace engine::sdl
