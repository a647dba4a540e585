#include "backend/sdl/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace engine::sdl {

MixerAudio::MixerAudio(std::string contentDir) : contentDir_(std::move(contentDir)) {}

MixerAudio::~MixerAudio() { close(); }

bool MixerAudio::open(std::string* error) {
  close();
  auto fail = [&](const std::string& what, const char* why) {
    if (error) *error = what + ": " + why;
    close();
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("cannot start SDL audio", SDL_GetError());
  audioStarted_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return fail("cannot open the sound device", Mix_GetError());
  open_ = true;
  Mix_AllocateChannels(kChannels);
  channels_.assign(kChannels, Channel{});
  return true;
}

void MixerAudio::close() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
  }
  chunks_.clear();
  channels_.clear();
  sourceChannel_.clear();
  open_ = false;
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioStarted_ = false;
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  const std::string path = contentDir_.empty() ? clip : contentDir_ + "/" + clip;
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  Mix_Chunk* loaded = file ? Mix_LoadWAV_RW(file, 1) : nullptr;  // closes the file
  if (!loaded) logEngine("cannot load sound " + clip + ": " + Mix_GetError() + "; it stays silent");
  chunks_.emplace(clip, loaded);
  return loaded;
}

bool MixerAudio::sounds(int channel) const {
  const Channel& c = channels_[channel];
  if (c.use == Channel::Use::Free) return false;
  if (c.waiting) return true;
  return Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == c.chunk;
}

int MixerAudio::claimChannel() {
  for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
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
  if (c.use != Channel::Use::Free) Mix_HaltChannel(channel);
  c = Channel{};
}

void MixerAudio::applyVolume(int channel) {
  const Channel& c = channels_[channel];
  Mix_Volume(channel, static_cast<int>(std::lround(c.volume * master_ * MIX_MAX_VOLUME)));
}

void MixerAudio::start(int channel) {
  Channel& c = channels_[channel];
  c.waiting = false;
  applyVolume(channel);
  if (Mix_PlayChannel(channel, c.chunk, c.loop ? -1 : 0) < 0) {
    logEngine(std::string("cannot play a sound: ") + Mix_GetError());
    release(channel);
    return;
  }
}

void MixerAudio::play(std::uint64_t sourceId, const std::string& clip, bool loop, float volume) {
  if (!open_) return;
  // A voice plays one clip at a time: a new play replaces what it had.
  auto it = sourceChannel_.find(sourceId);
  if (it != sourceChannel_.end()) release(it->second);
  Mix_Chunk* data = chunk(clip);
  if (!data) return;
  const int channel = claimChannel();
  if (channel < 0) return;
  Channel& c = channels_[channel];
  c.use = Channel::Use::Source;
  c.source = sourceId;
  c.chunk = data;
  c.loop = loop;
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  sourceChannel_[sourceId] = channel;
  // Nothing may sound during the global pause, not even the first few milliseconds.
  if (paused_)
    c.waiting = true;
  else
    start(channel);
}

void MixerAudio::playOnce(const std::string& clip, float volume) {
  if (!open_) return;
  Mix_Chunk* data = chunk(clip);
  if (!data) return;
  const int channel = claimChannel();
  if (channel < 0) return;
  Channel& c = channels_[channel];
  c.use = Channel::Use::OneShot;
  c.chunk = data;
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  if (paused_)
    c.waiting = true;
  else
    start(channel);
}

void MixerAudio::pause(std::uint64_t sourceId) {
  auto it = sourceChannel_.find(sourceId);
  if (it == sourceChannel_.end()) return;
  channels_[it->second].heldBySource = true;
  if (!channels_[it->second].waiting) Mix_Pause(it->second);
}

void MixerAudio::resume(std::uint64_t sourceId) {
  auto it = sourceChannel_.find(sourceId);
  if (it == sourceChannel_.end()) return;
  Channel& c = channels_[it->second];
  c.heldBySource = false;
  if (paused_) return;  // the global pause still holds it
  if (c.waiting)
    start(it->second);
  else
    Mix_Resume(it->second);
}

void MixerAudio::stop(std::uint64_t sourceId) {
  auto it = sourceChannel_.find(sourceId);
  if (it != sourceChannel_.end()) release(it->second);
}

bool MixerAudio::isPlaying(std::uint64_t sourceId) const {
  auto it = sourceChannel_.find(sourceId);
  return it != sourceChannel_.end() && sounds(it->second);
}

void MixerAudio::setMasterVolume(float volume) {
  master_ = std::clamp(volume, 0.0f, 1.0f);
  for (int i = 0; i < static_cast<int>(channels_.size()); ++i)
    if (channels_[i].use != Channel::Use::Free) applyVolume(i);
}

void MixerAudio::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (!open_) return;
  for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
    Channel& c = channels_[i];
    if (c.use == Channel::Use::Free) continue;
    if (paused) {
      Mix_Pause(i);
    } else if (c.heldBySource) {
      continue;  // its own pause still holds it
    } else if (c.waiting) {
      start(i);
    } else {
      Mix_Resume(i);
    }
  }
}

}  // namespace engine::sdl
