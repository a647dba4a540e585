// The headless sound device as the tests' ear: what a player would hear while a small scene
// plays (the music, the sound button, a scene's own loop, the game stop, a scene switch), and
// that the game's own headless runs, which record nothing, still know what plays.
#include <gtest/gtest.h>

#include "support/headless_world.h"

using testsupport::HeadlessWorld;

namespace {
// The music survives scene switches; the hum is the scene's own.
const char* kRoom = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"prefab": "prefabs/music.json", "name": "Music"},
  {"prefab": "prefabs/sound-button.json", "position": [3, 0, 0]},
  {"name": "Hum", "components": [
     {"type": "Sound", "clip": "sounds/machine-run.ogg", "loop": true, "playOnAwake": true}]}]})";
const char* kNextRoom = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]}]})";
constexpr engine::Vec2 kSoundButton{3, 0};

bool heard(HeadlessWorld& w, const std::string& path) {
  return w.audio.isPlaying(w.get<engine::SoundSource>(path).id());
}
}  // namespace

TEST(RecordingAudio, TheSoundButtonSilencesTheGameAndPausesTheMusicUntilPressedAgain) {
  HeadlessWorld w;
  w.loadText(kRoom);
  w.step(3);
  EXPECT_EQ(w.audio.clipsPlayed().front(), "sounds/machine-run.ogg");
  EXPECT_TRUE(heard(w, "Music"));
  const std::size_t musicPlays = w.audio.countPlays("sounds/music-home.ogg");
  ASSERT_GE(musicPlays, 1u);
  EXPECT_FLOAT_EQ(w.audio.masterVolume, 1);

  w.tap(kSoundButton);
  w.step();
  EXPECT_FLOAT_EQ(w.audio.masterVolume, 0);
  EXPECT_FALSE(heard(w, "Music"));
  EXPECT_FALSE(w.get<engine::SoundSource>("Music").isPlaying());
  EXPECT_TRUE(heard(w, "Hum"));  // silent through the master volume, but not paused
  ASSERT_EQ(w.audio.countPlays("sounds/music-home.ogg"), musicPlays);

  w.tap(kSoundButton);
  w.step();
  EXPECT_FLOAT_EQ(w.audio.masterVolume, 1);
  EXPECT_TRUE(heard(w, "Music"));
  EXPECT_EQ(w.audio.countPlays("sounds/music-home.ogg"), musicPlays + 1);  // the music starts again
  for (auto& line : w.log()) ADD_FAILURE() << line;
}

TEST(RecordingAudio, TheGameStopPausesEverySoundAndASceneSwitchStopsTheScenesOwn) {
  HeadlessWorld w;
  w.loadText(kRoom);
  w.step(3);
  const std::uint64_t hum = w.get<engine::SoundSource>("Hum").id();
  w->holdGameStop("dialog");
  w.step();
  EXPECT_TRUE(w.audio.paused);
  w->releaseGameStop("dialog");
  w.step();
  EXPECT_FALSE(w.audio.paused);

  w.loadText(kNextRoom, "Next");
  w.step(3);
  EXPECT_FALSE(w.audio.isPlaying(hum));
  EXPECT_EQ(w.tryObj("Hum"), nullptr);
  EXPECT_TRUE(heard(w, "Music"));  // the survivor plays on
  std::size_t humStops = 0;
  for (auto& c : w.audio.calls)
    if (c.what == "stop" && c.source == hum) ++humStops;
  EXPECT_GE(humStops, 1u);
  EXPECT_EQ(w.audio.countPlays("sounds/machine-run.ogg"), 1u);
}

TEST(RecordingAudio, AHeadlessRunThatRecordsNothingStillKnowsWhatPlays) {
  HeadlessWorld w;
  w.audio.recordCalls = false;  // as the game's own headless runs: the button sets the volume each frame
  w.loadText(kRoom);
  w.step(600);
  EXPECT_TRUE(w.audio.calls.empty());
  EXPECT_TRUE(heard(w, "Music"));
  w.tap(kSoundButton);
  w.step();
  w->holdGameStop("dialog");
  w.step();
  EXPECT_TRUE(w.audio.calls.empty());
  EXPECT_FLOAT_EQ(w.audio.masterVolume, 0);
  EXPECT_TRUE(w.audio.paused);
  EXPECT_FALSE(heard(w, "Music"));
  EXPECT_TRUE(heard(w, "Hum"));
}
