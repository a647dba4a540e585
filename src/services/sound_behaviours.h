#pragma once
// The game's own sound apart from the activities' effects: the background music, the mute
// button, a controlled (and optionally delayed) sound source and a press-to-play source.
//
// The stored integer "Sound" is the player's sound choice: 0 (or absent) = sound on, 1 = off.
// The mute button writes it, so the choice holds across scenes and runs; the music and the
// controlled sources read it.
#include "engine/world.h"
#include "shared/picture_switch.h"

namespace game {

using engine::Behaviour;
using engine::Clip;
using engine::Ref;
using engine::SoundSource;

/// The stored sound choice: 0 = on, 1 = off; other values are kept as stored.
int storedSound(engine::World& world);

/// Background music on an object that survives scene changes: plays while "Sound" is 0 and is
/// paused while it is 1 (read every frame). Put it in a scene entered once per run: there is no
/// guard against a second music object.
class SoundBackground : public Behaviour {
  LD_BEHAVIOUR(SoundBackground)
 public:
  Ref<SoundSource> source;
  /// The frame logic started the music and has not paused it since.
  bool checkPlay = false;
  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;
};

/// The sound button: sets the master volume every frame (1 on, 0 off) and shows picture 0
/// (on) or 1 (off) through its picture switch. A press flips the choice and stores it under
/// "Sound", unless an active object named "Privacy" exists; it starts from the stored choice.
class OnOffAudio : public Behaviour {
  LD_BEHAVIOUR(OnOffAudio)
 public:
  bool soundEnable = true;
  Ref<ChangeSprite> picture;  ///< 0 on, 1 off
  void onFirstFrame() override;
  void onFrame() override;
  void onPressed() override;
};

/// A sound source played and stopped by controls, or played once `time` seconds of game time
/// after the scene starts while `isNowPlay` is set; silent unless "Sound" is 0.
class PlaySoundController : public Behaviour {
  LD_BEHAVIOUR(PlaySoundController)
 public:
  Ref<SoundSource> source;
  bool isNowPlay = false;
  float time = 0;  ///< seconds
  float elapsed = 0;  ///< seconds counted towards `time`
  void onFrame() override;
  void Play();
  void Stop();
};

/// Adds a sound source of its own before its first frame and plays `clip` on it when pressed.
class AddAudio : public Behaviour {
  LD_BEHAVIOUR(AddAudio)
 public:
  Clip clip;
  Ref<SoundSource> source;  ///< the source it added
  void onFirstFrame() override;
  void onPressed() override;
};

}  // namespace game
