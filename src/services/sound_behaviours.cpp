#include "services/sound_behaviours.h"

#include "engine/settings_store.h"

namespace game {

// The default of 0 means that sound is on until a choice has been stored.
int storedSound(engine::World& world) { return world.settings().getInt("Sound", 0); }

// ---- SoundBackground ----

void SoundBackground::describe(engine::Describe<SoundBackground>& d) {
  d.field("source", &SoundBackground::source);
  d.state("checkPlay", &SoundBackground::checkPlay);
}

void SoundBackground::onCreated() { world().keepAcrossScenes(self()); }

void SoundBackground::onFirstFrame() {
  if (storedSound(world()) == 0) source->play();
}

void SoundBackground::onFrame() {
  const int sound = storedSound(world());
  // checkPlay remembers the last action, so play and pause run once per change of the setting and
  // not on each frame.
  if (sound == 0 && !checkPlay) {
    if (SoundSource* own = self().find<SoundSource>()) own->play();
    checkPlay = true;
  }
  if (sound == 1 && checkPlay) {
    if (SoundSource* own = self().find<SoundSource>()) own->pause();
    checkPlay = false;
  }
}

// ---- OnOffAudio ----

void OnOffAudio::describe(engine::Describe<OnOffAudio>& d) {
  d.field("soundEnable", &OnOffAudio::soundEnable);
  d.field("myS", &OnOffAudio::picture);
}

// Read from the store once; from then on this flag leads and onPressed writes it back.
void OnOffAudio::onFirstFrame() { soundEnable = storedSound(world()) == 0; }

void OnOffAudio::onFrame() {
  if (soundEnable) {
    picture->state = 0;
    world().setMasterVolume(1);
  } else {
    picture->state = 1;
    world().setMasterVolume(0);
  }
}

void OnOffAudio::onPressed() {
  // Presses are ignored while an object named "Privacy" is found.
  if (world().find("Privacy")) return;
  soundEnable = !soundEnable;
  world().settings().setInt("Sound", soundEnable ? 0 : 1);
}

// ---- PlaySoundController ----

void PlaySoundController::describe(engine::Describe<PlaySoundController>& d) {
  d.field("source", &PlaySoundController::source);
  d.field("isNowPlay", &PlaySoundController::isNowPlay);
  d.field("time", &PlaySoundController::time);
  d.field("sec", &PlaySoundController::elapsed);
  d.op("Play", &PlaySoundController::Play);
  d.op("Stop", &PlaySoundController::Stop);
}

void PlaySoundController::onFrame() {
  if (!isNowPlay) return;
  elapsed += world().deltaTime();
  if (elapsed >= time) {
    isNowPlay = false;
    if (storedSound(world()) == 0) source->play();
  }
}

void PlaySoundController::Play() {
  if (storedSound(world()) == 0) source->play();
}

void PlaySoundController::Stop() {
  if (storedSound(world()) == 0) source->stop();
}

// ---- AddAudio ----

void AddAudio::describe(engine::Describe<AddAudio>& d) {
  d.field("myS", &AddAudio::clip);
  d.state("aSource", &AddAudio::source);
}

void AddAudio::onFirstFrame() {
  SoundSource& added = self().add<SoundSource>();
  source = Ref<SoundSource>(added.anchor(), "aSource");
}

void AddAudio::onPressed() {
  source->setClip(clip);
  source->play();
}

}  // namespace game
