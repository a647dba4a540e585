#include "app/options.h"

#include <CLI/CLI.hpp>

namespace app {

bool parseOptions(int argc, char** argv, Options& o, int& exitCode) {
  CLI::App cli{"Laundry Day: a children's game about a day of household laundry."};
  cli.add_flag("--headless", o.headless, "Run without a window (tests, bots, screenshots)");
  cli.add_flag("--check-content", o.checkContent,
               "Check every scene and replay of the content and every name they use, then exit");
  cli.add_flag("--strict", o.strictContent, "With --check-content: also fail when a behaviour or a prefab is used by no scene");
  cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  cli.add_flag("--autoplay", o.autoplay, "Play each scene's committed replay as it loads (a bot)");
  cli.add_flag("--autoplay-loop", o.autoplayLoop, "With --autoplay: play day after day until --frames have passed (soak runs)");
  cli.add_option("--autoplay-until", o.autoplayUntil,
                 "With --autoplay: end the run once this scene has loaded (default: back Home after the end screen)");
  cli.add_flag("--realtime", o.realtime, "Headless: pace frames at 60 per second");
  cli.add_option("--scene", o.scene, "Scene to start in (default: the game's first scene)");
  cli.add_option("--frames", o.frames, "Stop after this many frames in all");
  cli.add_option("--replay", o.replay, "Replay file of pointer commands to play")->check(CLI::ExistingFile);
  cli.add_option("--dump", o.dump, "Write the world as JSON to this file at the end");
  cli.add_option("--content", o.content, "Content folder (default: next to the game)");
  cli.add_option("--data-dir", o.dataDir, "Folder for stored settings and the log (default: XDG data folder)");
  cli.add_option("--settings", o.settings, "Deployment settings file overriding content/settings.json")
      ->check(CLI::ExistingFile);
  cli.add_option("--log", o.logFile, "Log file (default: laundry-day.log in the data folder)");
  cli.add_option("--net-wait-ms", o.netWaitMs, "Headless: wait up to this long per frame for network progress");
  cli.add_option("--width", o.width, "Window or screenshot width in pixels");
  cli.add_option("--height", o.height, "Window or screenshot height in pixels");
  cli.add_option("--shots-dir", o.shotsDir, "With --autoplay: write each scene's first frame and goal state as PNGs here");
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers (default: from the clock)");
  std::vector<std::string> shots;
  cli.add_option("--screenshot", shots, "FRAME FILE: write a PNG of that frame (repeatable)")
      ->expected(2)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return false;
  }
  for (std::size_t i = 0; i + 1 < shots.size(); i += 2) {
    try {
      o.screenshots.emplace_back(std::stoll(shots[i]), shots[i + 1]);
    } catch (...) {
      std::fprintf(stderr, "--screenshot takes FRAME FILE (a frame number, then a file)\n");
      exitCode = 2;
      return false;
    }
  }
  if (o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192) {
    std::fprintf(stderr, "--width/--height must be between 64 and 8192\n");
    exitCode = 2;
    return false;
  }
  return true;
}

}  // namespace app
