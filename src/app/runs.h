#pragma once
#include "app/options.h"

namespace app {

/// Runs the game without a window. Returns the process exit code.
int runHeadless(const Options& options);
/// Runs the game in a window. Returns the process exit code.
int runWindow(const Options& options);
/// Checks every scene and replay of the content. Returns 0 when all load, kExitUsage (with
/// file:line of the first problem) when one does not.
int checkContent(const Options& options);

}  // namespace app
