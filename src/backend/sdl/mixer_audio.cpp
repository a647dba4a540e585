#include "backend/sdl/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"

namespace engine::sdl {
namespace {

/// WAV clips are read and converted, not decoded: quick enough for the main thread.
bool decodesAtOnce(const std::string& name) {
  return name.size() >= 4 && SDL_strcasecmp(name.c_str() + name.size() - 4, ".wav") == 0;
}

}  // namespace

MixerAudio::MixerAudio(std::string contentDir)
    : contentDir_(std::move(contentDir)), channels_(kChannels + 1) {}

MixerAudio::~MixerAudio() { close(); }

bool MixerAudio::open(std::string* error) {
  Lock lock(mutex_);
  if (open_) return true;
  auto fail = [&](const std::string& what, const char* why) {
    if (error) *error = what + ": " + why;
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("cannot start SDL audio", SDL_GetError());
  audioStarted_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    return fail("cannot open the sound device", Mix_GetError());
  }
  open_ = true;
  accepting_ = true;
  Mix_AllocateChannels(kChannels);
  if (inSteps_) return true;  // the stream and the clips asked for wait for decodeStep()
  if (channels_[kStreamVoice].use != Channel::Use::Free) {  // asked for before now
    if (openStream())
      tryStart(kStreamVoice);
    else
      release(kStreamVoice);
  }
  stopLoader_ = false;
  loader_ = SDL_CreateThread(
      [](void* self) {
        static_cast<MixerAudio*>(self)->loaderLoop();
        return 0;
      },
      "sound loader", this);
  if (!loader_) {
    // Then every clip decodes here, at once: late sound rather than none.
    logEngine(std::string("cannot start the sound loader: ") + SDL_GetError() + "; clips decode on the main thread");
    while (!queue_.empty()) {
      const std::string name = std::move(queue_.front());
      queue_.pop_front();
      finish(name, decode(name));
    }
  }
  // Otherwise voices asked for before now wait for clips the loader is about to decode.
  return true;
}

void MixerAudio::stopLoader(Lock& lock) {
  if (!loader_) return;
  stopLoader_ = true;
  changed_.notify_all();
  lock.unlock();
  SDL_WaitThread(loader_, nullptr);  // lets a decode in flight finish: it needs the device still open
  lock.lock();
  loader_ = nullptr;
}

void MixerAudio::close() {
  Lock lock(mutex_);
  stopLoader(lock);
  if (open_) {
    Mix_HaltChannel(-1);
    release(kStreamVoice);
    for (auto& [name, c] : clips_)
      if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    Mix_Quit();
  }
  clips_.clear();
  queue_.clear();
  channels_.assign(kChannels + 1, Channel{});
  sourceChannel_.clear();
  open_ = false;
  accepting_ = false;
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioStarted_ = false;
}

bool MixerAudio::isOpen() const {
  Lock lock(mutex_);
  return open_;
}

bool MixerAudio::waitUntilLoaded(std::chrono::milliseconds limit) const {
  Lock lock(mutex_);
  return open_ && changed_.wait_for(lock, limit, [&] { return queue_.empty() && decoding_ == 0; });
}

namespace {

std::string pathOf(const std::string& contentDir, const std::string& name) {
  return contentDir.empty() ? name : contentDir + "/" + name;
}

/// The whole file, or false.
bool readFile(const std::string& path, std::vector<unsigned char>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  unsigned char buffer[16384];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

long MixerAudio::comingSize(const std::string& name) const {
  return inSteps_ && coming_ ? coming_(pathOf(contentDir_, name)) : -1;
}

bool MixerAudio::streams(const std::string& name, bool loop) {
  if (!loop || decodesAtOnce(name) || sounds(kStreamVoice)) return false;
  auto known = clips_.find(name);
  if (known != clips_.end() && known->second.state == Clip::State::Failed) return false;  // dropped by the caller
  struct stat st {};
  if (stat(pathOf(contentDir_, name).c_str(), &st) == 0) return st.st_size >= kStreamFromBytes;
  return comingSize(name) >= kStreamFromBytes;
}

bool MixerAudio::openStream() {
  const std::string& name = channels_[kStreamVoice].clip;
  const std::string path = pathOf(contentDir_, name);
  std::string why;
  if (!readFile(path, &stream_.bytes)) {
    why = std::string("cannot read ") + path;
  } else {
    // The decoder reads the bytes as it plays; they stay in stream_ until it is freed.
    SDL_RWops* in = SDL_RWFromConstMem(stream_.bytes.data(), int(stream_.bytes.size()));
    stream_.music = in ? Mix_LoadMUS_RW(in, 1) : nullptr;  // frees `in` either way
    if (!stream_.music) why = Mix_GetError();
  }
  if (stream_.music) return true;
  logEngine("cannot load sound " + name + ": " + why + "; it stays silent");
  stream_ = Stream{};
  // The same file would fail decoded whole too: it is not tried again.
  Clip& c = clips_[name];
  if (c.state == Clip::State::Queued) c.state = Clip::State::Failed;
  return false;
}

Mix_Chunk* MixerAudio::decode(const std::string& name) const {
  const std::string path = pathOf(contentDir_, name);
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  Mix_Chunk* loaded = file ? Mix_LoadWAV_RW(file, 1) : nullptr;  // closes the file
  if (!loaded) logEngine("cannot load sound " + name + ": " + Mix_GetError() + "; it stays silent");
  return loaded;
}

MixerAudio::Clip& MixerAudio::clip(const std::string& name) {
  auto [it, made] = clips_.try_emplace(name);
  if (!made) return it->second;
  // A WAV clip is read at once unless its file is still on its way; in steps every other
  // waits for decodeStep(), else for the loader (or at once without one).
  const bool atOnce = decodesAtOnce(name) ? comingSize(name) < 0 : !loader_ && !inSteps_;
  if (open_ && atOnce) {
    finish(name, decode(name));
  } else {
    queue_.push_back(name);
    changed_.notify_all();
  }
  return it->second;
}

bool MixerAudio::decodeStep() {
  Lock lock(mutex_);
  if (!open_) return false;
  const Channel& s = channels_[kStreamVoice];
  if (s.use != Channel::Use::Free && !s.begun && !stream_.music && comingSize(s.clip) < 0) {
    if (openStream())
      tryStart(kStreamVoice);
    else
      release(kStreamVoice);
    return true;
  }
  // The oldest clip whose file is here; those on their way keep their turn.
  auto next = std::find_if(queue_.begin(), queue_.end(), [&](const std::string& name) { return comingSize(name) < 0; });
  if (next == queue_.end()) return false;
  const std::string name = std::move(*next);
  queue_.erase(next);
  finish(name, decode(name));
  changed_.notify_all();
  return true;
}

void MixerAudio::finish(const std::string& name, Mix_Chunk* chunk) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {  // cannot happen: clips go only in close(), after the loader
    if (chunk) Mix_FreeChunk(chunk);
    return;
  }
  it->second.chunk = chunk;
  it->second.state = chunk ? Clip::State::Ready : Clip::State::Failed;
  for (int i = 0; i < kChannels; ++i) {
    Channel& c = channels_[i];
    if (c.use == Channel::Use::Free || c.begun || c.clip != name) continue;
    if (!chunk) {
      release(i);
      continue;
    }
    c.chunk = chunk;
    tryStart(i);
  }
}

void MixerAudio::loaderLoop() {
  Lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopLoader_ || !queue_.empty(); });
    if (stopLoader_) return;
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    ++decoding_;
    lock.unlock();
    Mix_Chunk* chunk = decode(name);
    lock.lock();
    --decoding_;
    finish(name, chunk);
    changed_.notify_all();
  }
}

bool MixerAudio::sounds(int channel) const {
  const Channel& c = channels_[channel];
  if (c.use == Channel::Use::Free) return false;
  if (!c.begun) return true;
  if (channel == kStreamVoice) return Mix_PlayingMusic() != 0;  // paused counts as playing
  return Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == c.chunk;
}

int MixerAudio::claimChannel() {
  for (int i = 0; i < kChannels; ++i) {
    if (sounds(i)) continue;
    release(i);
    return i;
  }
  if (!reportedBusy_) logEngine("all " + std::to_string(kChannels) + " sound channels are busy; a clip is dropped");
  reportedBusy_ = true;
  return -1;
}

void MixerAudio::release(int channel) {
  Channel& c = channels_[channel];
  if (c.use == Channel::Use::Source) {
    auto it = sourceChannel_.find(c.source);
    if (it != sourceChannel_.end() && it->second == channel) sourceChannel_.erase(it);
  }
  if (channel == kStreamVoice) {
    if (c.begun) Mix_HaltMusic();
    if (stream_.music) Mix_FreeMusic(stream_.music);
    stream_ = Stream{};
  } else if (c.begun) {
    Mix_HaltChannel(channel);
  }
  c = Channel{};
}

void MixerAudio::applyVolume(int channel) {
  const Channel& c = channels_[channel];
  const int volume = static_cast<int>(std::lround(c.volume * master_ * MIX_MAX_VOLUME));
  if (channel == kStreamVoice)
    Mix_VolumeMusic(volume);
  else
    Mix_Volume(channel, volume);
}

void MixerAudio::tryStart(int channel) {
  Channel& c = channels_[channel];
  // Nothing may sound during the global pause, not even the first few milliseconds.
  const bool ready = channel == kStreamVoice ? stream_.music != nullptr : c.chunk != nullptr;
  if (c.use == Channel::Use::Free || c.begun || !ready || !open_ || paused_ || c.heldBySource) return;
  applyVolume(channel);
  const int started = channel == kStreamVoice ? Mix_PlayMusic(stream_.music, c.loop ? -1 : 1)
                                              : Mix_PlayChannel(channel, c.chunk, c.loop ? -1 : 0);
  if (started < 0) {
    logEngine(std::string("cannot play a sound: ") + Mix_GetError());
    release(channel);
    return;
  }
  c.begun = true;
}

int MixerAudio::startVoice(const std::string& name, float volume) {
  const Clip& data = clip(name);
  if (data.state == Clip::State::Failed) return -1;
  const int channel = claimChannel();
  if (channel < 0) return -1;
  Channel& c = channels_[channel];
  c.clip = name;
  c.chunk = data.chunk;
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  return channel;
}

void MixerAudio::play(std::uint64_t sourceId, const std::string& clip, bool loop, float volume) {
  Lock lock(mutex_);
  if (!accepting_) return;
  // A voice plays one clip at a time: a new play replaces what it had.
  auto it = sourceChannel_.find(sourceId);
  if (it != sourceChannel_.end()) release(it->second);
  int channel = -1;
  if (streams(clip, loop)) {
    channel = kStreamVoice;
    release(channel);  // a stream that ended by itself
    Channel& s = channels_[channel];
    s.clip = clip;
    s.volume = std::clamp(volume, 0.0f, 1.0f);
    if (open_ && !inSteps_ && !openStream()) {
      s = Channel{};
      return;
    }
  } else {
    channel = startVoice(clip, volume);
  }
  if (channel < 0) return;
  Channel& c = channels_[channel];
  c.use = Channel::Use::Source;
  c.source = sourceId;
  c.loop = loop;
  sourceChannel_[sourceId] = channel;
  tryStart(channel);
}

void MixerAudio::playOnce(const std::string& clip, float volume) {
  Lock lock(mutex_);
  if (!accepting_) return;
  const int channel = startVoice(clip, volume);
  if (channel < 0) return;
  channels_[channel].use = Channel::Use::OneShot;
  tryStart(channel);
}

void MixerAudio::hold(int channel) {
  if (channel == kStreamVoice)
    Mix_PauseMusic();
  else
    Mix_Pause(channel);
}

void MixerAudio::letGo(int channel) {
  if (channel == kStreamVoice)
    Mix_ResumeMusic();
  else
    Mix_Resume(channel);
}

void MixerAudio::pause(std::uint64_t sourceId) {
  Lock lock(mutex_);
  auto it = sourceChannel_.find(sourceId);
  if (it == sourceChannel_.end()) return;
  Channel& c = channels_[it->second];
  c.heldBySource = true;
  if (c.begun) hold(it->second);
}

void MixerAudio::resume(std::uint64_t sourceId) {
  Lock lock(mutex_);
  auto it = sourceChannel_.find(sourceId);
  if (it == sourceChannel_.end()) return;
  Channel& c = channels_[it->second];
  c.heldBySource = false;
  if (paused_) return;  // the global pause still holds it
  if (c.begun)
    letGo(it->second);
  else
    tryStart(it->second);
}

void MixerAudio::stop(std::uint64_t sourceId) {
  Lock lock(mutex_);
  auto it = sourceChannel_.find(sourceId);
  if (it != sourceChannel_.end()) release(it->second);
}

bool MixerAudio::isPlaying(std::uint64_t sourceId) const {
  Lock lock(mutex_);
  auto it = sourceChannel_.find(sourceId);
  return it != sourceChannel_.end() && sounds(it->second);
}

void MixerAudio::setMasterVolume(float volume) {
  Lock lock(mutex_);
  master_ = std::clamp(volume, 0.0f, 1.0f);
  for (int i = 0; i <= kStreamVoice; ++i)
    if (channels_[i].begun) applyVolume(i);
}

void MixerAudio::setPaused(bool paused) {
  Lock lock(mutex_);
  if (paused == paused_) return;
  paused_ = paused;
  for (int i = 0; i <= kStreamVoice; ++i) {
    Channel& c = channels_[i];
    if (c.use == Channel::Use::Free) continue;
    if (paused) {
      if (c.begun) hold(i);
    } else if (c.heldBySource) {
      continue;  // its own pause still holds it
    } else if (c.begun) {
      letGo(i);
    } else {
      tryStart(i);
    }
  }
}

}  // namespace engine::sdl
