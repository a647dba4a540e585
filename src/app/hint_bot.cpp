#include "app/hint_bot.h"

#include "shell/next_step_hint.h"

namespace app {

namespace {
/// The next-step hint's two pictures (content/art/common/INDEX.md).
constexpr const char* kGlowPicture = "art/common/hint-glow.svg";
constexpr const char* kHandPicture = "art/common/hint-finger.svg";

/// "Washing, at step 5 of its hint" and the like: for the stop message only.
std::string whereIn(engine::World& world) {
  std::string where = world.sceneName();
  engine::Ref<game::NextStepHint> hint = world.findByType<game::NextStepHint>();
  if (!hint) return where + ", which has no next-step hint";
  if (hint->step < 0) return where + ", where no step of its hint holds";
  return where + ", at step " + std::to_string(hint->step + 1) + " of " + std::to_string(hint->steps.size()) +
         " of its hint";
}
}  // namespace

std::unique_ptr<engine::headless::HintFollower> makeHintBot(engine::World& world) {
  auto bot = std::make_unique<engine::headless::HintFollower>(
      engine::headless::HintFollower::Looks{kGlowPicture, kHandPicture});
  bot->whereNow = [&world] { return whereIn(world); };
  return bot;
}

bool grownUpsScene(const std::string& scene) { return scene == "Terms"; }

}  // namespace app
