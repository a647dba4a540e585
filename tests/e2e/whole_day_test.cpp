// The whole game as a player gets it: a real window under Xvfb, the sample server on loopback,
// the bot playing from a fresh data folder through every activity to the end and back home.
// Screenshots of every scene's goal state land in the build folder (e2e-shots/).
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_world.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::vector<std::string> trail;
};

Result run(const std::string& cmd, const std::string& trailFile) {
  Result r;
  int status = std::system((cmd + " > " + trailFile + " 2> " + trailFile + ".err").c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(trailFile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) r.trail.push_back(line);
  return r;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += x + " ";
  return s;
}

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

/// Mean absolute difference of two pictures (0..255), and the spread of the first one.
struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(const std::string& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Picture() { SDL_FreeSurface(s); }
  const Uint8* px(int x, int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4; }
};

double spread(const Picture& p) {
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

double difference(const Picture& a, const Picture& b) {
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

}  // namespace

TEST(WholeDay, TheBotPlaysFromFirstStartToTheEndAndBackHomeInAWindow) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  testsupport::TempDir data;
  std::string shots = std::string(LD_BIN_DIR) + "/../e2e-shots";
  fs::remove_all(shots);
  fs::create_directories(shots);
  std::string game = std::string(LD_SOURCE_DIR) + "/scripts/with-server " + LD_BIN_DIR + "/laundry-day";
  Result first = run("xvfb-run -a -s '-screen 0 1280x800x24' " + game +
                         " --autoplay --settings @SETTINGS@ --seed 11 --data-dir " + data.path() + " --shots-dir " + shots,
                     data.file("trail1"));
  ASSERT_EQ(first.code, 0) << joined(first.trail);
  const std::vector<std::string> day = {"Start",        "Terms",   "Intro",        "HomeLoading", "Home",
                                        "AdmobLoading", "Washing", "AdmobLoading", "Hanging",     "AdmobLoading",
                                        "Sorting",      "AdmobLoading", "LineUp",  "AdmobLoading", "DressUp",
                                        "AdmobLoading", "End",     "AdmobLoading", "Home"};
  EXPECT_EQ(first.trail, day);

  // Every scene's goal state shows the scene: not blank, and not its first frame.
  for (const char* scene : {"Terms", "Intro", "HomeLoading", "Home", "Washing", "Hanging", "Sorting", "LineUp",
                            "DressUp", "End"}) {
    std::string goal = shots + "/" + scene + "-goal.png", start = shots + "/" + scene + "-first.png";
    ASSERT_TRUE(fs::exists(goal)) << goal;
    ASSERT_TRUE(fs::exists(start)) << start;
    Picture g(goal), s(start);
    ASSERT_TRUE(g.s && s.s) << scene;
    EXPECT_GT(spread(g), 12.0) << scene << " looks blank";
    EXPECT_GT(difference(g, s), 0.02) << scene << ": the goal state looks like the first frame";
  }

  // A second run on the same data folder skips the terms.
  Result second = run(game + " --headless --autoplay --settings @SETTINGS@ --seed 12 --data-dir " + data.path(),
                      data.file("trail2"));
  ASSERT_EQ(second.code, 0) << joined(second.trail);
  ASSERT_GE(second.trail.size(), 3u);
  EXPECT_EQ(second.trail[0], "Start");
  EXPECT_EQ(second.trail[1], "Intro");
  EXPECT_EQ(second.trail.back(), "Home");
}
