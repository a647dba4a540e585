#pragma once
// Diagnostics written once each: a picture that cannot be loaded is drawn every frame, and
// its line is written the first time only.
#include <string>
#include <unordered_set>

#include "engine/log.h"

namespace engine::sdl {

class OnceLog {
 public:
  /// Logs `line` unless a line under `key` was logged already.
  void write(const std::string& key, const std::string& line) {
    if (said_.insert(key).second) logEngine(line);
  }

 private:
  std::unordered_set<std::string> said_;
};

}  // namespace engine::sdl
