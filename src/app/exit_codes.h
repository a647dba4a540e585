#pragma once
// The game's exit codes, the same for every way it runs (window, headless, content check).

namespace app {

constexpr int kExitOk = 0;
/// Something failed while running: no display, a file that cannot be written, the bot stuck.
constexpr int kExitFailed = 1;
/// The command line or the content is wrong: an unknown option, a bad value, a scene or
/// replay that does not load. Running again unchanged gives the same error.
constexpr int kExitUsage = 2;

}  // namespace app
