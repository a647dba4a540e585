// MixerAudio on SDL's dummy sound driver: what the mixer hands to the device is read back
// through SDL_mixer's post-mix hook.
#include "backend/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/log.h"
#include "backend/sdl/sdl_test_files.h"

namespace {

using engine::sdl::MixerAudio;
using namespace sdltest;

constexpr int kAmplitude = 16000;

/// Loudest sample of the mixed output since the last reset, and how many buffers passed.
struct OutputProbe {
  std::atomic<int> peak{0};
  std::atomic<long> buffers{0};
  static void SDLCALL hook(void* self, Uint8* stream, int len) {
    auto* probe = static_cast<OutputProbe*>(self);
    const auto* samples = reinterpret_cast<const Sint16*>(stream);
    int peak = 0;
    for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    int seen = probe->peak.load();
    while (peak > seen && !probe->peak.compare_exchange_weak(seen, peak)) {
    }
    probe->buffers.fetch_add(1);
  }
};

/// Waits until `condition` holds, for at most 10 s (a stalled device fails the test
/// instead of hanging it).
bool waitFor(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

/// The loudest output over a few buffers mixed after this call.
int peakAfter(OutputProbe& probe) {
  // Buffers already being mixed may predate the change: let two pass first.
  long start = probe.buffers.load();
  EXPECT_TRUE(waitFor([&] { return probe.buffers.load() >= start + 2; }));
  probe.peak = 0;
  start = probe.buffers.load();
  EXPECT_TRUE(waitFor([&] { return probe.buffers.load() >= start + 3; }));
  return probe.peak.load();
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    content.write("sounds/long.wav", levelWav(30, kAmplitude));
    content.write("sounds/short.wav", levelWav(0.05, kAmplitude));
    content.write("sounds/broken.wav", "RIFF....WAVEnothing");
    content.write("sounds/beat.ogg", levelWav(0.5, kAmplitude));
    std::string error;
    ASSERT_TRUE(audio.open(&error)) << error;
    Mix_SetPostMix(&OutputProbe::hook, &probe);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    audio.close();
  }

  int peakFromNowOn() { return peakAfter(probe); }

  TempDir content;
  MixerAudio audio{content.path()};
  OutputProbe probe;
};

TEST_F(MixerTest, PlayIsHeardUntilStopped) {
  EXPECT_FALSE(audio.isPlaying(1));
  audio.play(1, "sounds/long.wav", false, 1);
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_NEAR(peakFromNowOn(), kAmplitude, kAmplitude * 0.05);
  audio.stop(1);
  EXPECT_FALSE(audio.isPlaying(1));
  EXPECT_EQ(peakFromNowOn(), 0);
}

TEST_F(MixerTest, AClipEndsByItselfUnlessItLoops) {
  audio.play(1, "sounds/short.wav", false, 1);
  audio.play(2, "sounds/short.wav", true, 1);
  EXPECT_TRUE(waitFor([&] { return !audio.isPlaying(1); }));
  EXPECT_TRUE(audio.isPlaying(2));
  EXPECT_GT(peakFromNowOn(), 0);
}

TEST_F(MixerTest, AFreedChannelTakenByOthersDoesNotLookLikeTheOldVoice) {
  audio.play(1, "sounds/short.wav", false, 1);
  ASSERT_TRUE(waitFor([&] { return !audio.isPlaying(1); }));
  audio.playOnce("sounds/long.wav", 1);
  audio.play(2, "sounds/long.wav", true, 1);
  EXPECT_FALSE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(2));
}

TEST_F(MixerTest, APlayRestartsTheSourcesVoice) {
  audio.play(1, "sounds/long.wav", true, 1);
  audio.play(1, "sounds/short.wav", false, 1);  // replaces the loop
  EXPECT_TRUE(waitFor([&] { return !audio.isPlaying(1); }));
  EXPECT_EQ(peakFromNowOn(), 0);
}

TEST_F(MixerTest, PauseAndResumeOneSource) {
  audio.play(1, "sounds/long.wav", false, 1);
  audio.play(2, "sounds/long.wav", false, 0.5f);
  audio.pause(1);
  EXPECT_TRUE(audio.isPlaying(1));  // held, not ended
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.5, kAmplitude * 0.05);
  audio.resume(1);
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 1.5, kAmplitude * 0.05);
}

TEST_F(MixerTest, GlobalPauseHoldsEverythingIncludingNewClips) {
  audio.play(1, "sounds/long.wav", false, 0.5f);
  audio.pause(1);
  audio.setPaused(true);
  audio.play(2, "sounds/long.wav", false, 0.5f);
  audio.playOnce("sounds/long.wav", 0.5f);
  EXPECT_TRUE(audio.isPlaying(2));
  EXPECT_EQ(peakFromNowOn(), 0);
  audio.setPaused(false);
  // Source 2 and the one-shot start now; source 1 stays held by its own pause.
  EXPECT_NEAR(peakFromNowOn(), kAmplitude, kAmplitude * 0.05);
  audio.resume(1);
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 1.5, kAmplitude * 0.05);
}

TEST_F(MixerTest, MasterVolumeScalesEverything) {
  audio.play(1, "sounds/long.wav", true, 0.8f);
  const int full = peakFromNowOn();
  EXPECT_NEAR(full, kAmplitude * 0.8, kAmplitude * 0.05);
  audio.setMasterVolume(0.25f);
  EXPECT_NEAR(peakFromNowOn(), full * 0.25, kAmplitude * 0.03);
  audio.playOnce("sounds/long.wav", 0.8f);  // new clips get it too
  EXPECT_NEAR(peakFromNowOn(), full * 0.5, kAmplitude * 0.03);
  audio.setMasterVolume(0);
  EXPECT_EQ(peakFromNowOn(), 0);
}

TEST_F(MixerTest, BadClipsLogOnceAndStaySilent) {
  for (const char* clip : {"sounds/missing.wav", "sounds/broken.wav"}) {
    SCOPED_TRACE(clip);
    engine::startLogCapture();
    audio.play(1, clip, true, 1);
    audio.play(1, clip, true, 1);
    audio.playOnce(clip, 1);
    auto lines = engine::stopLogCapture();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("engine: ", 0), 0u);
    EXPECT_NE(lines[0].find(clip), std::string::npos);
    EXPECT_FALSE(audio.isPlaying(1));
  }
  EXPECT_EQ(peakFromNowOn(), 0);
}

TEST_F(MixerTest, WhenAllChannelsAreBusyANewClipIsDroppedWithOneLine) {
  for (std::uint64_t id = 1; id <= MixerAudio::kChannels; ++id) audio.play(id, "sounds/long.wav", true, 0.01f);
  engine::startLogCapture();
  audio.play(100, "sounds/long.wav", true, 1);
  audio.playOnce("sounds/long.wav", 1);
  EXPECT_EQ(engine::stopLogCapture().size(), 1u);
  EXPECT_FALSE(audio.isPlaying(100));
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(MixerAudio::kChannels));
  audio.stop(5);
  audio.play(100, "sounds/long.wav", true, 1);
  EXPECT_TRUE(audio.isPlaying(100));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compressed clips decode on the loader thread: the voice counts as playing at once, is
// heard once decoded, and holds for the global pause like any other.
TEST_F(MixerTest, ACompressedClipSoundsOnceDecoded) {
  content.write("sounds/tune.ogg", readFile(std::string(LD_CONTENT_DIR) + "/sounds/music-home.ogg"));
  audio.setPaused(true);
  audio.play(1, "sounds/tune.ogg", false, 1);  // played once: decoded whole, not streamed
  EXPECT_TRUE(audio.isPlaying(1));
  ASSERT_TRUE(audio.waitUntilLoaded(std::chrono::seconds(10)));
  EXPECT_EQ(peakFromNowOn(), 0);
  audio.setPaused(false);
  EXPECT_GT(peakFromNowOn(), 0);
  EXPECT_TRUE(audio.isPlaying(1));
}

// A short loop decodes whole on the loader thread; a long one would stream.
TEST_F(MixerTest, ABrokenCompressedClipLogsOnceAndItsVoicesEnd) {
  content.write("sounds/broken.ogg", "OggS but not really");
  content.write("sounds/broken-long.ogg", "OggS" + std::string(MixerAudio::kStreamFromBytes, 'x'));
  for (const char* clip : {"sounds/broken.ogg", "sounds/broken-long.ogg"}) {
    SCOPED_TRACE(clip);
    engine::startLogCapture();
    audio.play(1, clip, true, 1);
    audio.playOnce(clip, 1);
    ASSERT_TRUE(audio.waitUntilLoaded(std::chrono::seconds(10)));
    audio.play(2, clip, true, 1);  // known bad now: dropped at once
    const auto lines = engine::stopLogCapture();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(clip), std::string::npos);
    EXPECT_FALSE(audio.isPlaying(1));
    EXPECT_FALSE(audio.isPlaying(2));
    // Every channel is free again: 32 new voices find room; and so is the stream.
    for (std::uint64_t id = 10; id < 10 + MixerAudio::kChannels; ++id) audio.play(id, "sounds/long.wav", true, 0.01f);
    EXPECT_TRUE(audio.isPlaying(10 + MixerAudio::kChannels - 1));
    audio.play(3, "sounds/beat.ogg", true, 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    for (std::uint64_t id = 3; id < 10 + MixerAudio::kChannels; ++id) audio.stop(id);
  }
  EXPECT_EQ(peakFromNowOn(), 0);
}

// Long looping tracks stream. SDL_mixer tells a file's format from its bytes, so a
// level's WAV under a compressed clip's name is a stream of exactly known level, short
// enough (0.5 s) to hear it loop.
TEST_F(MixerTest, AStreamedTrackLoopsPausesAndStopsAsAChannelDoes) {
  audio.play(1, "sounds/beat.ogg", true, 0.5f);
  EXPECT_EQ(Mix_PlayingMusic(), 1);  // the stream, not a channel
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.5, kAmplitude * 0.05);
  audio.pause(1);
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_EQ(peakFromNowOn(), 0);
  audio.setPaused(true);
  audio.resume(1);  // the global pause still holds it
  EXPECT_EQ(peakFromNowOn(), 0);
  audio.setPaused(false);
  audio.setMasterVolume(0.5f);
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.25, kAmplitude * 0.05);
  audio.setMasterVolume(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past its end: it starts over
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.5, kAmplitude * 0.05);
  audio.stop(1);
  EXPECT_FALSE(audio.isPlaying(1));
  EXPECT_EQ(peakFromNowOn(), 0);
}

// One stream at a time: a second long loop meanwhile decodes whole and sounds with it, and
// the stream is taken again once it is free.
TEST_F(MixerTest, ASecondLongTrackAtTheSameTimeStillSounds) {
  audio.play(1, "sounds/beat.ogg", true, 0.5f);
  audio.play(2, "sounds/beat.ogg", true, 0.5f);
  ASSERT_TRUE(audio.waitUntilLoaded(std::chrono::seconds(10)));
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(2));
  EXPECT_NEAR(peakFromNowOn(), kAmplitude, kAmplitude * 0.05);
  audio.stop(1);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.5, kAmplitude * 0.05);
  audio.play(3, "sounds/beat.ogg", true, 0.25f);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.75, kAmplitude * 0.05);
}

TEST_F(MixerTest, ClosingWhileAClipDecodesIsSafe) {
  content.write("sounds/tune.ogg", readFile(std::string(LD_CONTENT_DIR) + "/sounds/music-home.ogg"));
  audio.play(1, "sounds/tune.ogg", false, 1);
  audio.close();
  EXPECT_FALSE(audio.isPlaying(1));
  audio.play(1, "sounds/long.wav", true, 1);  // closed: dropped
  EXPECT_FALSE(audio.isPlaying(1));
}

// The window opens the device after its first frame; what that frame asked for waits.
TEST(MixerBeforeOpen, VoicesWaitAndStartWhenTheDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir content;
  content.write("sounds/long.wav", levelWav(30, kAmplitude));
  content.write("sounds/long.ogg", levelWav(30, kAmplitude));  // streams (see above)
  MixerAudio audio{content.path()};
  audio.play(1, "sounds/long.wav", true, 0.5f);
  audio.play(2, "sounds/long.wav", true, 0.5f);
  audio.stop(2);
  audio.play(3, "sounds/long.ogg", true, 0.25f);
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_FALSE(audio.isPlaying(2));
  EXPECT_TRUE(audio.isPlaying(3));
  std::string error;
  ASSERT_TRUE(audio.open(&error)) << error;
  OutputProbe probe;
  Mix_SetPostMix(&OutputProbe::hook, &probe);
  ASSERT_TRUE(audio.waitUntilLoaded(std::chrono::seconds(10)));
  EXPECT_TRUE(waitFor([&] { return probe.peak.load() > 0; }));
  long start = probe.buffers.load();
  ASSERT_TRUE(waitFor([&] { return probe.buffers.load() >= start + 3; }));
  probe.peak = 0;
  start = probe.buffers.load();
  ASSERT_TRUE(waitFor([&] { return probe.buffers.load() >= start + 3; }));
  EXPECT_NEAR(probe.peak.load(), kAmplitude * 0.75, kAmplitude * 0.05);  // the stream and one voice, not two
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  Mix_SetPostMix(nullptr, nullptr);
  audio.close();
}

// Without a loader thread (a page), the opening's work is spread over the frames: open()
// opens the device only, and each decodeStep() does one piece (the stream's file first, then
// the clips in the order asked for) until every voice sounds.
TEST(MixerInSteps, TheSoundOpenedOverFramesStillPlaysEveryVoice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir content;
  content.write("sounds/long.wav", levelWav(30, kAmplitude));
  content.write("sounds/long.ogg", levelWav(30, kAmplitude));   // looping: streams
  content.write("sounds/whole.ogg", levelWav(30, kAmplitude));  // once: decoded whole
  MixerAudio audio{content.path()};
  audio.decodeInSteps();
  audio.play(1, "sounds/long.wav", true, 0.5f);
  audio.play(2, "sounds/long.ogg", true, 0.25f);
  std::string error;
  ASSERT_TRUE(audio.open(&error)) << error;
  audio.play(3, "sounds/whole.ogg", false, 0.125f);  // asked for once the device is open
  OutputProbe probe;
  Mix_SetPostMix(&OutputProbe::hook, &probe);
  const auto peakFromNowOn = [&] { return peakAfter(probe); };
  EXPECT_EQ(peakFromNowOn(), 0) << "open() did more than open the device";
  for (std::uint64_t id : {1, 2, 3}) EXPECT_TRUE(audio.isPlaying(id)) << "voice " << id << " waits";
  // Each step adds one voice: the stream, then the clips in the order they were asked for.
  const double heard[] = {0.25, 0.75, 0.875};
  for (double level : heard) {
    ASSERT_TRUE(audio.decodeStep());
    EXPECT_NEAR(peakFromNowOn(), kAmplitude * level, kAmplitude * 0.05);
  }
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_FALSE(audio.decodeStep()) << "nothing should be left to do";
  Mix_SetPostMix(nullptr, nullptr);
  audio.close();
}

// A page's sounds arrive after its first frame: a voice whose file is still on its way waits
// for it without a diagnostic, a looping one streams by the size the file will have, and each
// sounds once its file is here and a step has opened it.
TEST(MixerInSteps, AVoiceWhoseFileIsOnItsWayWaitsForItAndThenSounds) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir content;
  const std::string music = levelWav(30, kAmplitude), click = levelWav(30, kAmplitude);
  MixerAudio audio{content.path()};
  audio.decodeInSteps();
  bool arrived = false;
  audio.setFilesComing([&](const std::string& path) -> long {
    if (arrived) return -1;
    if (path == content.path() + "/sounds/music.ogg") return long(music.size());
    if (path == content.path() + "/sounds/click.wav") return long(click.size());
    return -1;
  });
  std::string error;
  ASSERT_TRUE(audio.open(&error)) << error;
  OutputProbe probe;
  Mix_SetPostMix(&OutputProbe::hook, &probe);
  const auto peakFromNowOn = [&] { return peakAfter(probe); };
  engine::startLogCapture();
  audio.play(1, "sounds/music.ogg", true, 0.5f);
  audio.play(2, "sounds/click.wav", true, 0.25f);
  EXPECT_FALSE(audio.decodeStep()) << "a step tried a file that has not arrived";
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_TRUE(audio.isPlaying(2));
  EXPECT_EQ(peakFromNowOn(), 0);
  content.write("sounds/music.ogg", music);
  content.write("sounds/click.wav", click);
  arrived = true;
  while (audio.decodeStep()) {
  }
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "the music did not stream";
  EXPECT_NEAR(peakFromNowOn(), kAmplitude * 0.75, kAmplitude * 0.05);
  EXPECT_TRUE(engine::stopLogCapture().empty());
  Mix_SetPostMix(nullptr, nullptr);
  audio.close();
}

TEST(MixerClosed, IsSilentAndSafe) {
  MixerAudio audio("/nowhere");
  audio.play(1, "sounds/pop.ogg", false, 1);
  audio.playOnce("sounds/pop.ogg", 1);
  audio.setPaused(true);
  audio.setMasterVolume(0.5f);
  audio.stop(1);
  EXPECT_FALSE(audio.isPlaying(1));
}

}  // namespace
