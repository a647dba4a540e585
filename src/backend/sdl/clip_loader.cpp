#include "backend/sdl/clip_loader.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "engine/log.h"

namespace engine::sdl {

bool ClipLoader::decodesAtOnce(const std::string& name) {
  return name.size() >= 4 && SDL_strcasecmp(name.c_str() + name.size() - 4, ".wav") == 0;
}

ClipLoader::ClipLoader(std::string contentDir, std::mutex& mutex, Decoded decoded)
    : contentDir_(std::move(contentDir)), mutex_(mutex), decoded_(std::move(decoded)) {}

std::string ClipLoader::pathOf(const std::string& name) const {
  return contentDir_.empty() ? name : contentDir_ + "/" + name;
}

long ClipLoader::comingSize(const std::string& name) const {
  return inSteps_ && coming_ ? coming_(pathOf(name)) : -1;
}

void ClipLoader::start() {
  if (inSteps_) return;
  stopping_ = false;
  thread_ = SDL_CreateThread(
      [](void* self) {
        static_cast<ClipLoader*>(self)->loaderLoop();
        return 0;
      },
      "sound loader", this);
  if (thread_) return;  // voices asked for before now wait for clips it is about to decode
  // Then every clip decodes here, at once: late sound rather than none.
  logEngine(std::string("cannot start the sound loader: ") + SDL_GetError() + "; clips decode on the main thread");
  while (!queue_.empty()) {
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    finish(name, decode(name));
  }
}

void ClipLoader::stop(Lock& lock) {
  if (!thread_) return;
  stopping_ = true;
  changed_.notify_all();
  lock.unlock();
  SDL_WaitThread(thread_, nullptr);  // lets a decode in flight finish: it needs the device still open
  lock.lock();
  thread_ = nullptr;
}

void ClipLoader::dropClips() {
  for (auto& [name, c] : clips_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  clips_.clear();
  queue_.clear();
}

bool ClipLoader::waitUntilDone(Lock& lock, std::chrono::milliseconds limit) const {
  return changed_.wait_for(lock, limit, [&] { return queue_.empty() && decoding_ == 0; });
}

bool ClipLoader::failed(const std::string& name) const {
  auto known = clips_.find(name);
  return known != clips_.end() && known->second.state == Clip::State::Failed;
}

void ClipLoader::markFailed(const std::string& name) {
  Clip& c = clips_[name];
  if (c.state == Clip::State::Queued) c.state = Clip::State::Failed;
}

Mix_Chunk* ClipLoader::decode(const std::string& name) const {
  const std::string path = pathOf(name);
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  Mix_Chunk* loaded = file ? Mix_LoadWAV_RW(file, 1) : nullptr;  // closes the file
  if (!loaded) logEngine("cannot load sound " + name + ": " + Mix_GetError() + "; it stays silent");
  return loaded;
}

ClipLoader::Clip& ClipLoader::clip(const std::string& name, bool deviceOpen) {
  auto [it, made] = clips_.try_emplace(name);
  if (!made) return it->second;
  // A WAV clip is read at once unless its file is still on its way; in steps every other
  // waits for decodeNext(), else for the loader (or at once without one).
  const bool atOnce = decodesAtOnce(name) ? comingSize(name) < 0 : !thread_ && !inSteps_;
  if (deviceOpen && atOnce) {
    finish(name, decode(name));
  } else {
    queue_.push_back(name);
    changed_.notify_all();
  }
  return it->second;
}

bool ClipLoader::decodeNext() {
  // The oldest clip whose file is here; those on their way keep their turn.
  auto next = std::find_if(queue_.begin(), queue_.end(), [&](const std::string& name) { return comingSize(name) < 0; });
  if (next == queue_.end()) return false;
  const std::string name = std::move(*next);
  queue_.erase(next);
  finish(name, decode(name));
  changed_.notify_all();
  return true;
}

void ClipLoader::finish(const std::string& name, Mix_Chunk* chunk) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {  // cannot happen: clips go only in dropClips(), after the loader
    if (chunk) Mix_FreeChunk(chunk);
    return;
  }
  it->second.chunk = chunk;
  it->second.state = chunk ? Clip::State::Ready : Clip::State::Failed;
  decoded_(name, chunk);
}

void ClipLoader::loaderLoop() {
  Lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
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

}  // namespace engine::sdl
