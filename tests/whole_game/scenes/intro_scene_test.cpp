// The intro as shipped: its jingle is heard to its end before the scene moves on.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {

/// Length in seconds of an Ogg Vorbis file: the last page's granule position (samples) over
/// the sample rate of the identification header. 0 when the file is not one.
double oggSeconds(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t id = b.find("\x01vorbis");
  const std::size_t last = b.rfind("OggS");
  if (id == std::string::npos || last == std::string::npos || id + 16 > b.size() || last + 14 > b.size()) return 0;
  auto le = [&](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  const std::uint64_t rate = le(id + 12, 4), samples = le(last + 6, 8);
  return rate ? double(samples) / double(rate) : 0;
}

}  // namespace

TEST(IntroScene, TheJingleIsHeardToItsEndBeforeTheSceneMovesOn) {
  const double jingle = oggSeconds(std::string(LD_CONTENT_DIR) + "/sounds/intro.ogg");
  ASSERT_NEAR(jingle, 3.0, 0.05);
  HeadlessWorld w;
  w.loadScene("Intro");
  int started = -1, stopped = -1;
  std::uint64_t voice = 0;
  for (int frame = 0; frame < 60 * 20 && w->sceneName() == "Intro"; ++frame) {
    const std::size_t before = w.audio.calls.size();
    w.step();
    for (std::size_t i = before; i < w.audio.calls.size(); ++i) {
      const auto& c = w.audio.calls[i];
      if (c.what == "play" && c.clip == "sounds/intro.ogg") {
        started = frame;
        voice = c.source;
      }
      if (c.what == "stop" && started >= 0 && c.source == voice && stopped < 0) stopped = frame;
    }
  }
  EXPECT_EQ(w->sceneName(), "HomeLoading");
  ASSERT_GE(started, 0);
  ASSERT_GE(stopped, started) << "the jingle is stopped when the scene goes";
  EXPECT_GE((stopped - started) / 60.0, jingle) << "the scene left before its jingle ended";
}
