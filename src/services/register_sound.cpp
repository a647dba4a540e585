// The behaviour types of this part of the folder, one line each.
#include "services/register.h"

#include "services/sound_behaviours.h"

namespace game {

void registerSound(engine::Registry& r) {
  r.add<SoundBackground>();
  r.add<OnOffAudio>();
  r.add<PlaySoundController>();
  r.add<AddAudio>();
}

}  // namespace game
