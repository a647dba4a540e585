// The behaviour types of this folder, one line each.
#include "dressup/register.h"

#include "dressup/outfit_changers.h"
#include "dressup/shelves.h"

namespace game {

void registerDressup(engine::Registry& r) {
  r.add<ChangeHair>();
  r.add<ChangeSkirt>();
  r.add<ChangeClothes>();
  r.add<ChangeBoot>();
  r.add<MakeUp>();
  r.add<ChangeContainer>();
  r.add<TranslateContainer>();
  r.add<SelectItem>();
  r.add<CreateSelectItem>();
  r.add<Up>();
  r.add<Down>();
  r.add<ButtonUp>();
  r.add<ButtonDown>();
}

}  // namespace game
