#include "game/behaviours.h"

#include "ads/register.h"
#include "consent/register.h"
#include "dressup/register.h"
#include "hanging/register.h"
#include "promo/register.h"
#include "services/register.h"
#include "shared/register.h"
#include "shell/register.h"
#include "washing/register.h"
#ifdef LD_DEVELOPMENT_PIECES
#include "development/register.h"
#endif

namespace game {

const engine::Registry& behaviours() {
  static const engine::Registry registry = [] {
    engine::Registry r;
    registerShared(r);
    registerShell(r);
    registerWashing(r);
    registerHanging(r);
    registerDressup(r);
    registerAds(r);
    registerPromo(r);
    registerConsent(r);
    registerServices(r);
#ifdef LD_DEVELOPMENT_PIECES
    // Built with ld_game (the build's own binary, the tests, the tools); ld_game_installed,
    // the installed game, leaves them out with the development scenes.
    registerDevelopment(r);
#endif
    return r;
  }();
  return registry;
}

}  // namespace game
