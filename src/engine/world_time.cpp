// The game stop and what advances with game time: the holders of the stop, the sound's pauses
// and volume, scale tweens, animators, particles and sound delays.
#include "engine/world.h"

#include <algorithm>

namespace engine {

// The game stands still while at least one name is held. If A and B both hold it, releasing A
// changes nothing until B lets go as well.
void World::holdGameStop(const std::string& holder) {
  stopHolders_.insert(holder);
  applyGameStop();
}

void World::releaseGameStop(const std::string& holder) {
  stopHolders_.erase(holder);
  applyGameStop();
}

// Sound is also silent while the system asks for it, so ending the game stop alone does not bring
// it back.
void World::applyGameStop() {
  timeScale_ = stopHolders_.empty() ? 1.0f : 0.0f;
  soundPaused_ = !stopHolders_.empty();
  if (services_.audio) services_.audio->setPaused(soundPaused_ || systemAudioPause_);
}

void World::playClipAt(const Clip& clip, Vec3 /*position*/, float volume) {
  if (clip.empty()) return;
  if (services_.audio) services_.audio->playOnce(clip.path, volume);
}

void World::setMasterVolume(float v) {
  masterVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (services_.audio) services_.audio->setMasterVolume(masterVolume_);
}

void World::setSystemAudioPause(bool paused) {
  systemAudioPause_ = paused;
  if (services_.audio) services_.audio->setPaused(soundPaused_ || systemAudioPause_);
}

// A new tween replaces the object's old one and starts from the scale it has now, so there is no
// jump. Zero or negative times are applied at once, which keeps the division by duration in
// stepAdvance() sound.
void World::tweenScale(Object& o, Vec3 to, float seconds) {
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == o.id(); }),
                tweens_.end());
  if (seconds <= 0) {
    o.setLocalScale(to);
    return;
  }
  tweens_.push_back({o.id(), &o, o.localScale(), to, gameTime_, seconds});
}

bool World::hasTween(const Object& o) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.object == o.id(); });
}

void World::stepAdvance() {
  float dt = deltaTime_;
  if (structureDirty_) rebuildLists();
  std::vector<Component*>& list = advanceScratch_;
  // Works on a copy, as a rebuild during an advance would refill `advancingList_`; the scratch
  // vector keeps its storage between frames.
  list.assign(advancingList_.begin(), advancingList_.end());
  for (Component* c : list) {
    if (auto* a = dynamic_cast<Animator*>(c))
      a->advance(dt);
    else if (auto* p = dynamic_cast<Particles*>(c))
      p->advance(dt);
    else if (auto* s = dynamic_cast<SoundSource*>(c))
      s->advance(dt);
  }
  for (auto it = tweens_.begin(); it != tweens_.end();) {
    double p = std::clamp((gameTime_ - it->start) / it->duration, 0.0, 1.0);
    // Fast at first, then slowing: halfway in time, p = 0.5 gives e = 1 - 0.25 = 0.75 of the
    // change.
    float e = static_cast<float>(1 - (1 - p) * (1 - p));  // quadratic ease-out
    Object* o = it->target;
    o->setLocalScale(it->from + (it->to - it->from) * e);
    if (p >= 1)
      it = tweens_.erase(it);
    else
      ++it;
  }
}

}  // namespace engine
