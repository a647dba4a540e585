#pragma once
// The hint bot of --autoplay-hints: the blind follower of the next-step hint
// (backend/headless/hint_follower.h) set up for this game, with a grown-up beside it for what
// the game leaves to grown-ups.
#include <memory>
#include <string>

#include "backend/headless/hint_follower.h"
#include "engine/world.h"

namespace app {

/// A follower that knows the pictures of the game's next-step hint and says, when it stops,
/// in which scene and at which step of the scene's hint.
std::unique_ptr<engine::headless::HintFollower> makeHintBot(engine::World& world);

/// Scenes that only a grown-up gets through (the terms of use): the grown-up beside the
/// child plays the scene's committed replay there, as --autoplay does. The hint shows nothing
/// in them.
bool grownUpsScene(const std::string& scene);

}  // namespace app
