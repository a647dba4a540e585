/*
 * Fills one registry from the folders' registration functions on the first call and returns that
 * same instance on every later call.
 */
#include "game/behaviours.h"

namespace game {

const engine::Registry& behaviours() {
  static const engine::Registry registry = [] {
    engine::Registry r;
    registerShell(r);
    registerWashing(r);
    registerHanging(r);
    registerDressup(r);
    registerAds(r);
    registerPromo(r);
    registerConsent(r);
    registerServices(r);
    return r;
  }();
  return registry;
}

}  // namespace game
