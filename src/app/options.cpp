/*
 * Turns the command line into an Options, or into an exit code when the program should stop at
 * once. CLI11 writes the values straight into the caller's Options and checks what concerns one
 * option or a pair tied by needs and excludes. The screenshot pairs are then taken apart and
 * crossCheck() tests the remaining combinations, in that order because it reads the pairs. Last,
 * the hint bot also switches on autoplay, so later code can ask one flag whether a bot plays.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "app/exit_codes.h"

#ifndef LD_VERSION
// A build that defines LD_VERSION must give it as a quoted string literal, because it is joined to
// the literal before it in the version flag.
#define LD_VERSION "0"
#endif

namespace app {
namespace {

// The exit statuses are written out by hand here, so a change to the codes or to when they are
// returned needs the same change in this text.
const char* const kFooter =
    "Without --headless the game opens a window and needs a display.\n"
    "\n"
    "Exit status:\n"
    "  0  the run ended normally (the player quit, the frames or the replay are over, the bot got home)\n"
    "  1  a failure while running: no display, a file that cannot be written, the bot did not get home\n"
    "  2  a usage or content error: a bad option or value, a scene, replay or settings file that does not load\n"
    "\n"
    "Examples:\n"
    "  laundry-day                      play in a window\n"
    "  laundry-day --headless --autoplay --shots-dir /tmp/shots\n"
    "                                   the bot plays the whole day without a window\n"
    "  laundry-day --headless --autoplay-hints\n"
    "                                   the hint bot plays the whole day by the next-step hint alone\n"
    "  laundry-day --check-content      check every scene and replay of the content";

/// Turns the FRAME FILE pairs of --screenshot into `o.screenshots`. False with `error` set.
bool takeScreenshots(const std::vector<std::string>& values, Options& o, std::string& error) {
  // The values arrive as one flat list: "10 a.png 20 b.png" is four values and makes two pairs. An
  // odd count means the last one has no partner, and the loop below relies on i + 1 being in
  // range.
  if (values.size() % 2 != 0) {
    error = "--screenshot takes FRAME FILE (a frame number, then a file); \"" + values.back() + "\" has no file";
    return false;
  }
  for (std::size_t i = 0; i < values.size(); i += 2) {
    long long frame = 0;
    std::size_t used = 0;
    try {
      frame = std::stoll(values[i], &used);
    } catch (...) {
      used = 0;
    }
    // stoll stops at the first character that is no digit, so "12abc" gives 12 with used at 2
    // against a size of 5 and is refused. Text without a number, or one too large, throws and
    // leaves frame at 0, which also catches an empty value, where used and size are both 0.
    if (used != values[i].size() || frame < 1) {
      error = "--screenshot takes FRAME FILE; FRAME must be a frame number from 1 on, not \"" + values[i] + "\"";
      return false;
    }
    o.screenshots.emplace_back(frame, values[i + 1]);
  }
  return true;
}

/// The checks that involve more than one option. Empty when all is well.
std::string crossCheck(const Options& o) {
  // Both flags are needed here, because autoplayHints is folded into autoplay only after these
  // checks have passed.
  const bool bot = o.autoplay || o.autoplayHints;
  if (!bot && !o.shotsDir.empty()) return "--shots-dir requires --autoplay or --autoplay-hints";
  if (!bot && !o.autoplayUntil.empty()) return "--autoplay-until requires --autoplay or --autoplay-hints";
  if (o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
    return "--width and --height must be between 64 and 8192";
  // The parser takes nothing but digits for --frames, so a negative count can only be what the
  // Options held before, and then there is no last frame to compare with. With --frames 10 a
  // screenshot of frame 10 passes and one of frame 11 is refused; with 0 every screenshot is.
  if (o.frames >= 0)
    for (const auto& [frame, file] : o.screenshots)
      if (frame > o.frames)
        return "--screenshot " + std::to_string(frame) + " " + file + " comes after the last frame (--frames " +
               std::to_string(o.frames) + ")";
  return "";
}

}  // namespace

// False means stop and return exitCode, which is kExitOk after --help or --version and kExitUsage
// after an error. On true exitCode is left untouched. On false `o` may be partly filled, since
// parsing writes into it as it goes.
bool parseOptions(int argc, char** argv, Options& o, int& exitCode) {
  CLI::App cli{"Laundry Day: a children's game about a day of household laundry. Wash, hang, sort and dress up "
               "with one finger or the mouse; Escape closes a popup or opens the quit dialog.",
               "laundry-day"};
  cli.footer(kFooter);
  cli.set_version_flag("--version", "laundry-day " LD_VERSION, "Print the version and exit");
  // Each option shows its value's name (option_text) and says its default in its text.
  const Options defaults;
  // The values come from a fresh Options and not from `o`, so the help shows the built-in defaults
  // whatever the caller passed in. Works for numbers only, as std::to_string takes nothing else.
  auto withDefault = [](std::string text, const auto& value) { return text + " (default: " + std::to_string(value) + ")"; };
  cli.add_flag("--headless", o.headless, "Run without a window (tests, bots, screenshots)");
  auto* check = cli.add_flag("--check-content", o.checkContent,
                             "Check every scene and replay of the content and every name they use, then exit");
  // The blank option text replaces what CLI11 would print beside the flag, such as the option it
  // needs; the help sentence already says that.
  cli.add_flag("--strict", o.strictContent, "With --check-content: also fail when a behaviour or a prefab is used by no scene")
      ->needs(check)
      ->option_text(" ");
  cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  auto* autoplay = cli.add_flag("--autoplay", o.autoplay, "Play each scene's committed replay as it loads (a bot)");
  cli.add_flag("--autoplay-hints", o.autoplayHints,
               "A bot plays the whole day by the next-step hint alone: it waits for the hint, then taps "
               "what it glows on or drags it where its hand goes; it stops (exit 1) where the hint does not "
               "show what to do. A grown-up's part (the terms, the grown-ups' gate) it passes as --autoplay")
      ->excludes(autoplay);
  // This needs the --autoplay option itself, which excludes --autoplay-hints, so the hint bot
  // cannot be made to loop.
  cli.add_flag("--autoplay-loop", o.autoplayLoop,
               "With --autoplay: play day after day until --frames have passed (soak runs)")
      ->needs(autoplay)
      ->option_text(" ");
  cli.add_option("--autoplay-until", o.autoplayUntil,
                 "With a bot: end the run once this scene has loaded (default: back Home after the end screen)")
      ->option_text("SCENE");
  cli.add_flag("--realtime", o.realtime, "Headless: pace frames at 60 per second");
  cli.add_option("--scene", o.scene, "Scene to start in (default: the game's first scene)")->option_text("NAME");
  cli.add_option("--frames", o.frames,
                 "Stop after this many frames in all (default: when the replay ends; headless without a "
                 "replay, after 1 frame; in a window, when the player quits)")
      ->check(CLI::Validator(
          [](std::string& value) {
            // For a CLI11 validator an empty string means accepted and other text is the error.
            // Looking at the characters refuses "-1" and "1.5" with a plain message.
            return value.find_first_not_of("0123456789") == std::string::npos ? std::string()
                                                                                 : "must be 0 or more, not " + value;
          },
          ""))
      ->option_text("N");
  cli.add_option("--replay", o.replay, "Replay file of pointer commands to play")
      ->check(CLI::ExistingFile)
      ->option_text("FILE");
  cli.add_option("--dump", o.dump, "Write the world as JSON to this file at the end (folders are made)")
      ->option_text("FILE");
  cli.add_option("--content", o.content, "Content folder (default: the installed game's, else the source tree's)")
      ->option_text("DIR");
  cli.add_option("--data-dir", o.dataDir,
                 "Folder for stored settings and the log (default: $XDG_DATA_HOME/laundry-day, else "
                 "~/.local/share/laundry-day)")
      ->option_text("DIR");
  cli.add_option("--settings", o.settings, "Deployment settings file overriding content/settings.json")
      ->check(CLI::ExistingFile)
      ->option_text("FILE");
  cli.add_option("--log", o.logFile, "Log file (default: laundry-day.log in the data folder)")->option_text("FILE");
  cli.add_flag("--verbose", o.verbose, "Show every log line on the terminal, not only the warnings");
  cli.add_option("--net-wait-ms", o.netWaitMs,
                 withDefault("Headless: wait up to this long per frame for network progress and picture decodes",
                             defaults.netWaitMs))
      ->check(CLI::NonNegativeNumber)
      ->option_text("MS");
  // The limits in this text and the next are enforced in crossCheck(), not here, so the numbers
  // have to be changed in both places.
  cli.add_option("--width", o.width, withDefault("Window or screenshot width in pixels, 64 to 8192", defaults.width))
      ->option_text("W");
  cli.add_option("--height", o.height, withDefault("Window or screenshot height in pixels, 64 to 8192", defaults.height))
      ->option_text("H");
  cli.add_option("--shots-dir", o.shotsDir,
                 "With a bot: write each scene's first frame and goal state as PNGs here (made if missing)")
      ->option_text("DIR");
  cli.add_option("--frame-times", o.frameTimes,
                 "Write one line a frame to FILE: SCENE FRAME MS, separated by blanks, where MS is the "
                 "milliseconds of the game's own work in that frame (from taking input to the end of drawing, "
                 "before presenting; screenshots and the headless wait for the network left out)")
      ->option_text("FILE");
  cli.add_option("--seed", o.seed, "Seed of the game's random numbers (default: from the clock)")->option_text("N");
  std::vector<std::string> shots;
  // Each use takes exactly two values, and TakeAll strings the repeats together in `shots` in the
  // order given; without it CLI11 would not keep them all. The pairs are split and checked only
  // after parsing.
  cli.add_option("--screenshot", shots, "Write a PNG of that frame (from 1 on) to FILE; repeatable; folders are made")
      ->expected(2)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->option_text("FRAME FILE");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as exceptions too, told apart from real errors by their
    // Success code; cli.exit() prints their text.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      // --help or --version.
      cli.exit(e);
      exitCode = kExitOk;
      return false;
    }
    std::fprintf(stderr, "laundry-day: %s\nRun laundry-day --help for the options.\n", e.what());
    exitCode = kExitUsage;
    return false;
  }
  std::string error;
  // Either check leaves its message in `error`: the first by reference, the second by the
  // assignment, which runs only when the first has passed.
  if (!takeScreenshots(shots, o, error) || !(error = crossCheck(o)).empty()) {
    std::fprintf(stderr, "laundry-day: %s\nRun laundry-day --help for the options.\n", error.c_str());
    exitCode = kExitUsage;
    return false;
  }
  // The hint bot is a bot: the run ends, shoots and closes test adverts as with --autoplay.
  if (o.autoplayHints) o.autoplay = true;
  return true;
}

}  // namespace app
