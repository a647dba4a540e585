#pragma once
// Shared pieces of the fuzz targets. Each target is one file fuzz/<name>.cpp defining
// LLVMFuzzerTestOneInput; it runs under libFuzzer (LD_FUZZ=ON) or under the corpus replayer
// (support/replay_main.cpp) in ordinary builds and CTest.
//
// A broken property is reported with FUZZ_CHECK: it prints what was expected and aborts, which
// libFuzzer records as a crash (with the input saved) and the replayer turns into a failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/world.h"

#define FUZZ_CHECK(cond, what)                                                               \
  do {                                                                                       \
    if (!(cond)) {                                                                           \
      std::fprintf(stderr, "fuzz property broken at %s:%d: %s\n  %s\n", __FILE__, __LINE__, #cond, \
                   std::string(what).c_str());                                               \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

namespace fuzzsupport {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// The last line a position in the text can be on: 1 + the number of '\n' (an error at the
/// very end of "a\n" is on line 2).
inline int lastLine(std::string_view text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

/// A text shown in a property message: control bytes as '?', at most 200 bytes.
inline std::string shown(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

/// Keeps the engine's diagnostics off stderr (they would flood the fuzzer's output) while still
/// capturing them for properties about diagnostic lines.
inline void quietLog() {
  static const bool done = [] {
    engine::configureLog({.toStderr = false});
    return true;
  }();
  (void)done;
}

/// A fresh world over the game's content with every behaviour (class-wide values reset), a
/// memory-only settings store, a recording device and no downloads (a download finishes at
/// once as failed). The content and the deployment settings are read once per process: they
/// only read files, and reading them again for each input would be most of the work.
struct GameWorld {
  engine::SettingsStore settings;
  engine::RecordingDevice device;
  std::unique_ptr<engine::World> world;

  GameWorld();
};

}  // namespace fuzzsupport
