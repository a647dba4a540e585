/*
 * Plays clips on SDL_mixer's numbered channels and one long looping sound as streamed music, which
 * has the last slot of channels_. A voice first claims a slot, waits there until its clip or
 * stream is ready and no pause holds it, and then begins in tryStart(), the one place where sound
 * starts. Whatever removes an obstacle (opening, a finished decode, a resume) calls tryStart()
 * again. release() empties a slot and its entry in sourceChannel_, which maps a source to its
 * slot. One mutex guards all of this, and the clip loader's thread takes it too.
 */
#include "backend/sdl/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"

namespace engine::sdl {

// The callback runs with mutex_ already held, so clipDecoded() and what it calls must not lock it
// again.
MixerAudio::MixerAudio(std::string contentDir)
    : channels_(kChannels + 1),
      clips_(std::move(contentDir), mutex_,
             [this](const std::string& name, Mix_Chunk* chunk) { clipDecoded(name, chunk); }) {}

MixerAudio::~MixerAudio() { close(); }

bool MixerAudio::open(std::string* error) {
  Lock lock(mutex_);
  if (open_) return true;
  auto fail = [&](const std::string& what, const char* why) {
    // The reason is copied before the subsystem is quit, since `why` points into the library's own
    // error text.
    if (error) *error = what + ": " + why;
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("cannot start SDL audio", SDL_GetError());
  audioStarted_ = true;
  Mix_Init(MIX_INIT_OGG);
  // A buffer of 1024 samples at 44100 Hz is about 23 ms of sound.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    return fail("cannot open the sound device", Mix_GetError());
  }
  // Set before clips_.start(): if no thread can be created, start() decodes the queue within this
  // call, and the voices waiting for those clips can begin only when open_ is true.
  open_ = true;
  accepting_ = true;
  Mix_AllocateChannels(kChannels);
  if (clips_.inSteps()) return true;  // the stream and the clips asked for wait for decodeStep()
  if (channels_[kStreamVoice].use != Channel::Use::Free) {  // asked for before now
    if (openStream())
      tryStart(kStreamVoice);
    else
      release(kStreamVoice);
  }
  clips_.start();
  return true;
}

// The order matters: the loader stops while the device is open, playback halts before the chunks
// it reads are freed, and the device closes last. The destructor calls this for a mixer that never
// opened as well, hence the checks. The master volume and the global pause are kept.
void MixerAudio::close() {
  Lock lock(mutex_);
  clips_.stop(lock);
  if (open_) {
    // Halts the clip channels only; music is separate in SDL_mixer, so the stream is released on
    // its own.
    Mix_HaltChannel(-1);
    release(kStreamVoice);
  }
  clips_.dropClips();
  if (open_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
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
  // The wait lets go of the mutex, so the loader can deliver its clips meanwhile.
  return open_ && clips_.waitUntilDone(lock, limit);
}

namespace {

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

// Decides between streaming and decoding whole. There is one stream voice, so a second long loop
// asked for while the first still sounds is decoded as a clip.
bool MixerAudio::streams(const std::string& name, bool loop) {
  if (!loop || ClipLoader::decodesAtOnce(name) || sounds(kStreamVoice)) return false;
  if (clips_.failed(name)) return false;  // dropped by the caller
  struct stat st {};
  if (stat(clips_.pathOf(name).c_str(), &st) == 0) return st.st_size >= kStreamFromBytes;
  // The file is not on disk: the size announced for a download decides, so the choice need not
  // wait for the file.
  return clips_.comingSize(name) >= kStreamFromBytes;
}

// Needs the stream slot's clip name to be set. On failure stream_ is empty again, but the slot is
// left for the caller to clear.
bool MixerAudio::openStream() {
  const std::string& name = channels_[kStreamVoice].clip;
  const std::string path = clips_.pathOf(name);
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
  clips_.markFailed(name);
  return false;
}

// Does one piece of work a call, the waiting stream before any clip. It returns true even when the
// stream could not be opened, as the step was spent on it.
bool MixerAudio::decodeStep() {
  Lock lock(mutex_);
  if (!open_) return false;
  const Channel& s = channels_[kStreamVoice];
  // A stream already opened but held by a pause has its music and is not begun; the check on
  // stream_.music keeps it from being opened twice.
  if (s.use != Channel::Use::Free && !s.begun && !stream_.music && clips_.comingSize(s.clip) < 0) {
    if (openStream())
      tryStart(kStreamVoice);
    else
      release(kStreamVoice);
    return true;
  }
  return clips_.decodeNext();
}

// Several voices may wait for the same clip, so the search goes on after a match. On failure they
// are released, and isPlaying() turns false for their sources.
void MixerAudio::clipDecoded(const std::string& name, Mix_Chunk* chunk) {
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

bool MixerAudio::sounds(int channel) const {
  const Channel& c = channels_[channel];
  if (c.use == Channel::Use::Free) return false;
  // A voice still waiting for its clip or for a pause to end counts as sounding, so claimChannel()
  // cannot take its slot.
  if (!c.begun) return true;
  if (channel == kStreamVoice) return Mix_PlayingMusic() != 0;  // paused counts as playing
  // Mix_Playing() stays nonzero for a paused channel; the chunk comparison ties the answer to this
  // voice's own clip.
  return Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == c.chunk;
}

// Takes the lowest slot that no longer sounds; ended voices are cleared here, when their slot is
// needed. The slot returned is still marked Free until the caller sets its use.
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
    // The music is freed before stream_ is reset, because its decoder reads from the bytes held
    // there.
    if (stream_.music) Mix_FreeMusic(stream_.music);
    stream_ = Stream{};
  } else if (c.begun) {
    Mix_HaltChannel(channel);
  }
  c = Channel{};
}

void MixerAudio::applyVolume(int channel) {
  const Channel& c = channels_[channel];
  // Voice and master volume multiply: 0.5 and 0.5 give 0.25 * 128 = 32.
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
  // Returning here is no failure: the voice keeps its slot and is tried again when the obstacle
  // goes.
  if (c.use == Channel::Use::Free || c.begun || !ready || !open_ || paused_ || c.heldBySource) return;
  // Set before playback starts, so that the first samples already have the right volume.
  applyVolume(channel);
  // The two calls count differently: music takes the number of plays (1 is once), a channel the
  // number of repeats (0 is once). For both, -1 loops without end.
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
  // Asked for before a channel is claimed, so a failed clip takes no slot, and a clip dropped
  // because all are busy is still decoded for the next time.
  const ClipLoader::Clip& data = clips_.clip(name, open_);
  if (data.state == ClipLoader::Clip::State::Failed) return -1;
  const int channel = claimChannel();
  if (channel < 0) return -1;
  Channel& c = channels_[channel];
  c.clip = name;
  // Null while the clip is queued; clipDecoded() fills it in later. A clip decoded at once was
  // announced before this slot was claimed, so its chunk has to be taken here.
  c.chunk = data.chunk;
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  return channel;
}

void MixerAudio::play(std::uint64_t sourceId, const std::string& clip, bool loop, float volume) {
  Lock lock(mutex_);
  if (!accepting_) return;
  // A voice plays one clip at a time: a new play replaces what it had.
  auto it = sourceChannel_.find(sourceId);
  // Done before streams() is asked, so a source that replays its own stream finds the stream voice
  // free. release() erases the entry, and `it` must not be used afterwards.
  if (it != sourceChannel_.end()) release(it->second);
  int channel = -1;
  if (streams(clip, loop)) {
    channel = kStreamVoice;
    release(channel);  // a stream that ended by itself
    Channel& s = channels_[channel];
    s.clip = clip;
    s.volume = std::clamp(volume, 0.0f, 1.0f);
    // Before the device is open, or in steps, the slot only waits: open() or decodeStep() opens
    // the stream later.
    if (open_ && !clips_.inSteps() && !openStream()) {
      // A plain reset is enough: the slot has no source yet, and openStream() has emptied stream_.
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
  // A one-shot has no source id, so pause(), resume() and stop() cannot reach it; the global pause
  // does.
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
  // Set even when the voice has not begun: tryStart() then leaves it silent when its clip arrives.
  c.heldBySource = true;
  if (c.begun) hold(it->second);
}

void MixerAudio::resume(std::uint64_t sourceId) {
  Lock lock(mutex_);
  auto it = sourceChannel_.find(sourceId);
  if (it == sourceChannel_.end()) return;
  Channel& c = channels_[it->second];
  // Cleared even during the global pause, so that setPaused(false) later lets this voice go.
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

// The two pauses are independent: a voice paused by its source before the global pause stays
// silent after it, until resume(). Voices that became ready meanwhile begin when the global pause
// ends.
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
