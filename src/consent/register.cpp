// The behaviour types of this folder, one line each.
#include "consent/register.h"

#include "consent/privacy.h"
#include "consent/terms.h"

namespace game {

void registerConsent(engine::Registry& r) {
  r.add<TermsOfUse>();
  r.add<TermOfUse>();
  r.add<PrivacyManager>();
  r.add<RemoteControlPolicy>();
}

}  // namespace game
