// The headless sound device: what it records, and that it keeps nothing of voices that have
// stopped (the game's headless runs play day after day through it).
#include <gtest/gtest.h>

#include "backend/headless/recording_audio.h"

using engine::headless::RecordingAudio;

TEST(RecordingAudio, WithoutRecordingKeepsTheStateButNoCalls) {
  RecordingAudio audio;
  audio.recordCalls = false;
  for (int frame = 0; frame < 1000; ++frame) audio.setMasterVolume(0.5f);
  audio.play(7, "sounds/pop.ogg", false, 1);
  audio.playOnce("sounds/ding.ogg", 1);
  audio.setPaused(true);
  EXPECT_TRUE(audio.calls.empty());
  EXPECT_FLOAT_EQ(audio.masterVolume, 0.5f);
  EXPECT_TRUE(audio.paused);
  EXPECT_TRUE(audio.isPlaying(7));
}

TEST(RecordingAudio, AStoppedVoiceStaysStoppedUntilPlayedAgain) {
  RecordingAudio audio;
  audio.play(7, "sounds/pop.ogg", true, 1);
  audio.pause(7);
  EXPECT_FALSE(audio.isPlaying(7));
  audio.resume(7);
  EXPECT_TRUE(audio.isPlaying(7));
  audio.stop(7);
  EXPECT_FALSE(audio.isPlaying(7));
  audio.resume(7);  // a source that has gone is not brought back by a late call
  EXPECT_FALSE(audio.isPlaying(7));
  audio.stop(7);
  audio.play(7, "sounds/drop.ogg", false, 1);
  EXPECT_TRUE(audio.isPlaying(7));
  ASSERT_EQ(audio.calls.size(), 6u);  // the second stop found nothing to stop
  EXPECT_EQ(audio.calls[2].what, "resume");
  EXPECT_EQ(audio.calls[3].what, "stop");
  EXPECT_EQ(audio.calls[3].clip, "sounds/pop.ogg");
  EXPECT_EQ(audio.calls[4].what, "resume");
  EXPECT_EQ(audio.calls[5].clip, "sounds/drop.ogg");
  EXPECT_EQ(audio.clipsPlayed(), (std::vector<std::string>{"sounds/pop.ogg", "sounds/drop.ogg"}));
}
