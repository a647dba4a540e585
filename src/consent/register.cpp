// The behaviour types of this folder, one line each.
#include "consent/privacy.h"
#include "consent/terms.h"
#include "game/behaviours.h"

namespace game {

void registerConsent(engine::Registry& r) {
  r.add<TermsOfUse>();
  r.add<TermOfUse>();
  r.add<PrivacyManager>();
  r.add<RemoteControlPolicy>();
}

}  // namespace game
