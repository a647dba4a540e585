// A run of the game reduced to one settings change, for the fault-injection tests:
//   hardening_settings_writer FILE KEY VALUE
// opens the store on FILE, sets the int KEY to VALUE and exits: 0 when the change was written,
// 1 when the store reported a failure. The engine's diagnostics go to stderr. Nothing else is
// written before the store's own write, so the store's system calls are easy to pick out.
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "backend/desktop/settings_file.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  engine::configureLog({.toStderr = true});
  engine::SettingsStore store = engine::desktop::openSettingsFile(argv[1]);
  return store.setInt(argv[2], std::atoi(argv[3])) ? 0 : 1;
}
