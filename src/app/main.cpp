// Laundry Day: the game's entry point.
#include "app/options.h"
#include "app/runs.h"

int main(int argc, char** argv) {
  app::Options options;
  int exitCode = 0;
  // A false return covers --help and --version as well as bad options, so exitCode may mean
  // success.
  if (!app::parseOptions(argc, argv, options, exitCode)) return exitCode;
  // Given both flags, --check-content wins over --headless.
  if (options.checkContent) return app::checkContent(options);
  if (options.headless) return app::runHeadless(options);
  return app::runWindow(options);
}
