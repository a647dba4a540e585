#pragma once
// The game's command line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool checkContent = false;
  bool strictContent = false;  ///< the content check also fails on unused behaviours and prefabs
  bool fullscreen = false;
  bool autoplay = false;
  /// The bot follows the next-step hint alone (--autoplay-hints; `autoplay` is set with it).
  bool autoplayHints = false;
  bool autoplayLoop = false;  ///< the bot plays day after day until --frames (soak runs)
  std::string autoplayUntil;  ///< with --autoplay: the run ends once this scene has loaded
  bool realtime = false;
  std::string scene;        ///< empty: the game's first scene
  long long frames = -1;    ///< -1 (not given): until the replay (or the game) ends
  std::string replay;
  std::string dump;
  std::string content;
  std::string dataDir;
  std::string settings;     ///< deployment settings overriding content/settings.json
  std::string logFile;
  bool verbose = false;     ///< every log line on the terminal, not only the warnings
  int netWaitMs = 50;
  int width = 1280, height = 768;
  std::uint64_t seed = 0;   ///< 0: from the clock
  std::vector<std::pair<long long, std::string>> screenshots;  ///< frame, PNG file
  std::string shotsDir;     ///< with --autoplay: first-frame and goal screenshots of every scene
  std::string frameTimes;   ///< one line a frame: scene, frame number, milliseconds of work
};

/// Parses argv. Returns false when the run should not start, with `exitCode` set: 0 after
/// --help or --version (printed to stdout), kExitUsage after a usage error (one message and a
/// hint to stderr).
bool parseOptions(int argc, char** argv, Options& out, int& exitCode);

}  // namespace app
