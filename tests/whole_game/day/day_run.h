#pragma once
// Shared by the whole-day tests: running the game binary with the sample server and reading
// back its scene trail and log, and the two measures of a screenshot (is it blank, does it
// differ from another), and the check that a scene was played.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace daytest {

struct Run {
  int code = -1;
  std::vector<std::string> trail;  ///< the scene names the bot printed, one a line
  std::vector<std::string> log;    ///< what the game wrote to stderr
};

/// Runs the game binary under scripts/with-server: `prefix` goes before the command (e.g.
/// xvfb-run), `args` after the binary (with @SETTINGS@ for the server's settings file).
inline Run playWithServer(const std::string& prefix, const std::string& args, const std::string& outFile) {
  std::string cmd = prefix + std::string(LD_SOURCE_DIR) + "/scripts/with-server " + LD_BIN_DIR + "/laundry-day " + args;
  Run r;
  int status = std::system((cmd + " > " + outFile + " 2> " + outFile + ".err").c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream trail(outFile);
  for (std::string line; std::getline(trail, line);)
    if (!line.empty()) r.trail.push_back(line);
  std::ifstream err(outFile + ".err");
  for (std::string line; std::getline(err, line);) r.log.push_back(line);
  return r;
}

inline std::string joined(const std::vector<std::string>& v, const char* separator = " ") {
  std::string s;
  for (auto& x : v) s += x + separator;
  return s;
}

/// A PNG read back as RGBA.
struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(const std::string& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Picture() { SDL_FreeSurface(s); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  const Uint8* px(int x, int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4; }
};

/// The spread (standard deviation) of the picture's brightness, 0..255: near 0 is blank.
inline double spread(const Picture& p) {
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int y = 0; y < p.s->h; y += 4)
    for (int x = 0; x < p.s->w; x += 4) {
      const Uint8* c = p.px(x, y);
      double v = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
      sum += v;
      sum2 += v * v;
      ++n;
    }
  double mean = sum / n;
  return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

/// Mean absolute difference of two pictures, 0..255 (255 when their sizes differ).
inline double difference(const Picture& a, const Picture& b) {
  if (a.s->w != b.s->w || a.s->h != b.s->h) return 255;
  double sum = 0;
  int n = 0;
  for (int y = 0; y < a.s->h; y += 4)
    for (int x = 0; x < a.s->w; x += 4) {
      for (int k = 0; k < 3; ++k) sum += std::abs(int(a.px(x, y)[k]) - int(b.px(x, y)[k]));
      n += 3;
    }
  return sum / n;
}

/// The bot's shots of `scene` in `shots`: its goal state is not blank, and (but for Intro, a still
/// title card over its jingle) not its first frame.
inline void expectSceneWasPlayed(const std::string& shots, const std::string& scene) {
  const std::string goal = shots + "/" + scene + "-goal.png", start = shots + "/" + scene + "-first.png";
  ASSERT_TRUE(std::filesystem::exists(goal)) << goal;
  ASSERT_TRUE(std::filesystem::exists(start)) << start;
  Picture g(goal), s(start);
  ASSERT_TRUE(g.s && s.s) << scene;
  EXPECT_GT(spread(g), 12.0) << scene << " looks blank";
  if (scene != "Intro") {
    EXPECT_GT(difference(g, s), 0.02) << scene << ": the goal state looks like the first frame";
  }
}

}  // namespace daytest
