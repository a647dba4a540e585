// What the game sounds like on the SDL_mixer backend, recorded by SDL's disk audio driver:
// the first scene's music must be heard, and the mute (the sound button, or a master volume
// of 0 by itself) must silence it completely.
#include <gtest/gtest.h>

#include <SDL2/SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "backend/sdl/mixer_audio.h"
#include "game/behaviours.h"
#include "engine/deployment.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/world.h"

namespace {

long fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

struct Level {
  double rmsDb;  ///< dBFS
  int peak;      ///< largest sample magnitude
};

/// Level of the 16-bit samples between two byte offsets of the recording.
Level levelOf(const std::vector<std::int16_t>& s, long fromByte, long toByte) {
  const long a = std::max(0L, fromByte / 2), b = std::min<long>(toByte / 2, long(s.size()));
  double sum = 0;
  int peak = 0;
  for (long i = a; i < b; ++i) {
    const int v = s[std::size_t(i)];
    sum += double(v) * v;
    peak = std::max(peak, std::abs(v));
  }
  const double rms = b > a ? std::sqrt(sum / double(b - a)) / 32768.0 : 0;
  return {rms > 0 ? 20 * std::log10(rms) : -200, peak};
}

std::vector<std::int16_t> readRecording(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

/// A mixer on the disk driver that records to a file in the test's temporary folder, in
/// 16-bit little-endian samples. The driver takes sound at the real-time rate.
class Recording : public ::testing::Test {
 protected:
  void open(const std::string& name) {
    // The temporary folder is shared by every test run on the machine: the process id keeps
    // two runs of this test from recording into one file.
    out = testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::remove(out.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    engine::configureLog({.toStderr = false});
    std::string error;
    ASSERT_TRUE(mixer.open(&error)) << error;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    ASSERT_EQ(format, AUDIO_S16LSB);
    bytesPerSecond = long(rate) * channels * 2;
  }
  void TearDown() override {
    if (!out.empty()) std::remove(out.c_str());  // the mixer may still hold it: unlinking is fine
  }
  long recorded() const { return fileSize(out); }
  /// Checks the recording: sound before `muteAt`, none from a quarter second after it (the
  /// device's buffers) to `endAt`. The first half second (the tune's opening) is skipped.
  void expectMusicThenSilence(long muteAt, long endAt, const char* what) {
    mixer.close();
    ASSERT_GT(endAt, muteAt + bytesPerSecond / 2);  // the device kept recording after the mute
    const std::vector<std::int16_t> samples = readRecording(out);
    const Level before = levelOf(samples, bytesPerSecond / 2, muteAt);
    const Level after = levelOf(samples, muteAt + bytesPerSecond / 4, endAt);
    std::printf("%s: %.2f s recorded, muted at %.2f s; music %.1f dBFS RMS (peak %d), then %.1f dBFS (peak %d)\n",
                what, double(endAt) / double(bytesPerSecond), double(muteAt) / double(bytesPerSecond), before.rmsDb,
                before.peak, after.rmsDb, after.peak);
    EXPECT_GT(before.rmsDb, -30.0);  // the music sits near -14 dBFS at full volume
    EXPECT_EQ(after.peak, 0);
  }

  engine::sdl::MixerAudio mixer{LD_CONTENT_DIR};
  std::string out;
  long bytesPerSecond = 0;
};

/// Steps the world at the sound device's pace for `seconds` of wall time.
void run(engine::World& w, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    w.step();
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
}

}  // namespace

TEST_F(Recording, FirstSceneMusicIsHeardAndTheSoundButtonSilencesIt) {
  open("mute_heard.raw");
  if (HasFatalFailure()) return;
  engine::Content content(LD_CONTENT_DIR);
  engine::SettingsStore settings;
  engine::RecordingDevice device;
  engine::Deployment deployment;
  engine::Services services;
  services.settings = &settings;
  services.device = &device;
  services.audio = &mixer;
  services.deployment = &deployment;
  long muteAt = 0, endAt = 0;
  {
    engine::World w(game::behaviours(), content, services);
    w.loadSceneText("First", R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]},
      {"prefab": "prefabs/music.json"},
      {"prefab": "prefabs/sound-button.json", "position": [7.4, 4.1, -2]}]})");
    run(w, 2.0);
    muteAt = recorded();
    const engine::Vec2 p = w.worldToScreen({7.4f, 4.1f, 0});
    w.queueInput({engine::InputEvent::Kind::PointerMove, p.x, p.y});
    w.queueInput({engine::InputEvent::Kind::PointerDown, p.x, p.y});
    run(w, 1.5);
    EXPECT_EQ(w.masterVolume(), 0.0f);
    EXPECT_EQ(settings.getInt("Sound", -1), 1);
    endAt = recorded();
  }
  expectMusicThenSilence(muteAt, endAt, "sound button");
}

TEST_F(Recording, MasterVolumeZeroAloneSilencesAPlayingSource) {
  open("master_volume.raw");
  if (HasFatalFailure()) return;
  mixer.play(1, "sounds/music-home.ogg", true, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const long muteAt = recorded();
  mixer.setMasterVolume(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(mixer.isPlaying(1));  // still playing, only not heard
  expectMusicThenSilence(muteAt, recorded(), "master volume 0");
}
