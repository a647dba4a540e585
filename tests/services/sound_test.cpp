// The background music, the sound button, the controlled and press-to-play sources, and the
// sound choice kept under "Sound" across scenes and runs.
#include <gtest/gtest.h>

#include <string>

#include "consent/privacy.h"
#include "services/sound_behaviours.h"
#include "support/headless_world.h"

using testsupport::HeadlessWorld;
using testsupport::TempDir;

namespace {

// Each test builds its own headless world from scene text, steps it frame by frame and reads back
// source states, the master volume, the button's picture and the recorded play calls. The stored
// integer "Sound" ties the parts together: 0 is on and 1 is off. The button writes it when
// pressed, and the music picks it up on a later step. A test that needs a muted start therefore
// stores the value before it loads the scene.
const char* kMusic = "sounds/music-home.ogg";

// The camera comes first, so the comma is added only when more objects follow; scene("") must
// close the list right after the camera. Half height 5 times aspect 1.6666666 gives a half width
// of about 8.33, so the button at (7.4, 4.1) lies inside the view.
std::string scene(const std::string& objects) {
  return std::string(R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10],
    "components": [{"type": "Camera", "halfHeight": 5, "aspect": 1.6666666}]})") +
         (objects.empty() ? "" : "," + objects) + "]}";
}

const std::string kFirstScene = scene(R"({"prefab": "prefabs/music.json"},
  {"prefab": "prefabs/sound-button.json", "position": [7.4, 4.1, -2]})");
// There is no music prefab here, so music found after this scene loads must have survived from the
// scene before it.
const std::string kActivity = scene(R"({"prefab": "prefabs/sound-button.json", "position": [7.4, 4.1, -2]})");
const std::string kNoButton = scene("");
// Must match the button's x and y in the scene texts above, or the presses miss it.
const engine::Vec2 kButton{7.4f, 4.1f};

// Dereferences without a check: find gives null when the object has no sound source.
engine::SoundSource& music(HeadlessWorld& w) { return *w.obj("Music").find<engine::SoundSource>(); }
int buttonPicture(HeadlessWorld& w) { return w.get<game::ChangeSprite>("SoundButton").state; }

}  // namespace

// ---- Background music ----

TEST(Music, FreshInstallPlaysAndSurvivesSceneChanges) {
  HeadlessWorld w;
  w.loadText(kFirstScene);
  w.step();
  EXPECT_TRUE(music(w).isPlaying());
  EXPECT_TRUE(w.get<game::SoundBackground>("Music").checkPlay);
  w.loadText(kActivity, "Washing");
  w.step(5);
  EXPECT_TRUE(music(w).isPlaying());
  // The count covers both scenes, so a restart on the scene change would make it 3.
  EXPECT_EQ(w.audio.countPlays(kMusic), 2u);  // before the first frame and in it, nothing after
}

TEST(Music, SoundOffKeepsItPausedAndFollowsTheStoredChoice) {
  HeadlessWorld w;
  // Stored before the load, so that the music's first start already finds the sound off.
  w.settings->setInt("Sound", 1);
  w.loadText(scene(R"({"prefab": "prefabs/music.json"})"));
  w.step(30);
  EXPECT_EQ(w.audio.countPlays(kMusic), 0u);
  EXPECT_FALSE(music(w).isPlaying());

  w.settings->setInt("Sound", 0);
  w.step();
  EXPECT_TRUE(music(w).isPlaying());
  w.settings->setInt("Sound", 1);
  w.step();
  EXPECT_TRUE(music(w).paused());
  w.settings->setInt("Sound", 2);  // neither on nor off: left as it is
  w.step(3);
  EXPECT_TRUE(music(w).paused());
}

// ---- The sound button ----

TEST(SoundButton, PressMutesAndUnmutesEverythingAndStoresTheChoice) {
  HeadlessWorld w;
  w.loadText(kFirstScene);
  w.step();
  EXPECT_EQ(w->masterVolume(), 1.0f);
  EXPECT_EQ(buttonPicture(w), 0);

  w.press(kButton);
  w.step();
  EXPECT_EQ(w->masterVolume(), 0.0f);
  // Checked apart from the world's own volume, because the value also has to reach the audio
  // output.
  EXPECT_EQ(w.audio.masterVolume, 0.0f);
  EXPECT_EQ(buttonPicture(w), 1);
  // The default of -1 tells a missing value from a stored 0 or 1.
  EXPECT_EQ(w.settings->getInt("Sound", -1), 1);
  EXPECT_TRUE(music(w).paused());

  w.release(kButton);
  w.press(kButton);  // acts on press, not on click
  w.step();
  EXPECT_EQ(w->masterVolume(), 1.0f);
  EXPECT_EQ(buttonPicture(w), 0);
  EXPECT_EQ(w.settings->getInt("Sound", -1), 0);
  EXPECT_TRUE(music(w).isPlaying());
}

TEST(SoundButton, IgnoredWhilePrivacyIsOpen) {
  HeadlessWorld w;
  // "Privacy" is a bare object without components, so its being active is enough to block the
  // button.
  w.loadText(scene(R"({"prefab": "prefabs/sound-button.json", "position": [7.4, 4.1, -2]},
                      {"name": "Privacy", "active": true}, {"name": "Other"})"));
  w.step();
  w.tap(kButton);
  EXPECT_TRUE(w.get<game::OnOffAudio>("SoundButton").soundEnable);
  EXPECT_EQ(w->masterVolume(), 1.0f);
  // An ignored press must store nothing, not even the unchanged choice.
  EXPECT_FALSE(w.settings->has("Sound"));

  w.obj("Privacy").setActive(false);  // closed: the button answers again
  w.tap(kButton);
  EXPECT_FALSE(w.get<game::OnOffAudio>("SoundButton").soundEnable);
}

TEST(SoundButton, PrivacyPopupOfTheParentsCornerBlocksIt) {
  HeadlessWorld w;
  w.loadText(scene(R"({"prefab": "prefabs/sound-button.json", "position": [7.4, 4.1, -2]},
                      {"prefab": "prefabs/privacy.json", "position": [0, 0, -3]})"));
  w.step();
  w.get<game::PrivacyManager>("PrivacyCorner").TriggerButtons(0);
  // Calling the handler directly skips hit testing, so the refusal has to come from the button's
  // own code.
  w.get<game::OnOffAudio>("SoundButton").onPressed();  // even a press that gets through
  EXPECT_TRUE(w.get<game::OnOffAudio>("SoundButton").soundEnable);
}

TEST(SoundButton, MuteHoldsAcrossScenesAndRuns) {
  TempDir dir;
  HeadlessWorld w;
  w.useSettingsFile(dir.file("settings.json"));
  w.loadText(kFirstScene);
  w.step();
  w.tap(kButton);
  ASSERT_EQ(w->masterVolume(), 0.0f);

  w.loadText(kActivity, "Washing");  // another scene with its own button
  w.step(3);
  EXPECT_EQ(w->masterVolume(), 0.0f);
  EXPECT_EQ(buttonPicture(w), 1);
  EXPECT_TRUE(music(w).paused());
  // Nothing in this scene has a button to apply the stored choice, so the volume has to carry over
  // by itself.
  w.loadText(kNoButton, "Loading");  // a scene without one keeps the volume
  w.step(3);
  EXPECT_EQ(w->masterVolume(), 0.0f);

  w.useSettingsFile(dir.file("settings.json"));  // the next run
  // Without this, the plays recorded before the mute would still count and the check for 0 below
  // would fail.
  w.audio.calls.clear();
  w.loadText(kFirstScene);
  w.step(10);
  EXPECT_EQ(w->masterVolume(), 0.0f);
  EXPECT_EQ(buttonPicture(w), 1);
  EXPECT_EQ(w.audio.countPlays(kMusic), 0u);

  w.tap(kButton);  // unmuted: the music starts
  EXPECT_EQ(w->masterVolume(), 1.0f);
  EXPECT_TRUE(music(w).isPlaying());
}

// ---- Controlled and press-to-play sources ----

namespace {

// std::to_string writes six decimals, so 0.5 becomes 0.500000, which is a valid number in the
// scene text.
std::string controlled(bool isNowPlay, float time) {
  return scene(R"({"name": "Chime", "components": [{"type": "Sound", "clip": "sounds/ding.ogg"},
    {"type": "PlaySoundController", "source": "Chime:Sound", "isNowPlay": )" +
               std::string(isNowPlay ? "true" : "false") + R"(, "time": )" + std::to_string(time) + "}]}");
}

}  // namespace

TEST(PlaySoundController, DelayedPlayHappensOnceAfterItsGameTime) {
  HeadlessWorld w;
  w.loadText(controlled(true, 0.5f));
  w.step(29);  // 29/60 s
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 0u);
  // Had the 60 stopped frames counted, the 0.5 s delay would have run out during them.
  w->holdGameStop("test");  // a stopped game does not count
  w.step(60);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 0u);
  w->releaseGameStop("test");
  // This brings the running frames to 31, or about 0.517 s, just past the delay.
  w.step(2);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 1u);
  // The play clears the flag, which is what keeps it from repeating in the 120 frames below.
  EXPECT_FALSE(w.get<game::PlaySoundController>("Chime").isNowPlay);
  w.step(120);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 1u);
}

TEST(PlaySoundController, WithoutAPendingPlayItNeverPlaysByItself) {
  HeadlessWorld w;
  // A time of 0 is no wait at all, so only the false flag holds the play back.
  w.loadText(controlled(false, 0));
  w.step(120);
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 0u);
}

TEST(PlaySoundController, SoundOffSilencesPlayAndTheDelayAndStopDoesNothing) {
  HeadlessWorld w;
  w.settings->setInt("Sound", 1);
  w.loadText(controlled(true, 0.1f));
  // 30 frames are 0.5 s, well past the 0.1 s delay.
  w.step(30);
  auto& ctl = w.get<game::PlaySoundController>("Chime");
  EXPECT_FALSE(ctl.isNowPlay);  // the delayed play was used up, silently
  ctl.Play();
  EXPECT_EQ(w.audio.countPlays("sounds/ding.ogg"), 0u);

  engine::SoundSource& source = *w.obj("Chime").find<engine::SoundSource>();
  source.play();  // something else started it
  // With the sound off, Stop returns without touching the source, even one that is playing.
  ctl.Stop();
  EXPECT_TRUE(source.isPlaying());

  w.settings->setInt("Sound", 0);
  ctl.Stop();
  EXPECT_FALSE(source.isPlaying());
  w->sendMessage(w.obj("Chime"), "Play");
  EXPECT_TRUE(source.isPlaying());
}

TEST(AddAudio, PressPlaysItsClipOnASourceOfItsOwn) {
  HeadlessWorld w;
  w.loadText(scene(R"({"name": "Shirt", "components": [{"type": "Collider", "size": [2, 2]},
                        {"type": "AddAudio", "myS": "sounds/pop.ogg"}]})"));
  // The source is added in the first frame, not while the scene loads.
  EXPECT_EQ(w.obj("Shirt").find<engine::SoundSource>(), nullptr);
  w.step();
  engine::SoundSource* added = w.obj("Shirt").find<engine::SoundSource>();
  ASSERT_NE(added, nullptr);
  w.press({0, 0});
  EXPECT_EQ(added->clip.path, "sounds/pop.ogg");
  EXPECT_TRUE(added->isPlaying());
  EXPECT_EQ(w.audio.countPlays("sounds/pop.ogg"), 1u);
}
