#pragma once
// What every run does around the world's frames: the replay feed, the network wait of
// headless frames, screenshots and the final dump.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/finger_hand_out.h"
#include "app/frame_times.h"
#include "app/hint_bot.h"
#include "app/output_files.h"
#include "app/runtime.h"
#include "backend/desktop/replay_file.h"
#include "engine/dump.h"
#include "engine/log.h"
#include "engine/replay.h"

namespace app {

class FrameDriver {
 public:
  explicit FrameDriver(Runtime& rt) : rt_(rt) {}

  /// Loads --replay. Returns false (and logs) when it cannot be read or does not parse.
  bool loadReplay(const std::string& file) {
    std::string text;
    std::vector<engine::ReplayCommand> cmds;
    std::string err;
    if (!engine::desktop::readReplayFile(file, text, err) || !engine::parseReplay(text, cmds, err)) {
      engine::logEngine("replay " + file + ": " + err);
      return false;
    }
    player_ = makePlayer(std::move(cmds));
    player_->onDump = [this](const std::string& f) { writeDump(f); };
    return true;
  }
  bool hasReplay() const { return player_ != nullptr; }

  /// The bot: each scene, as it loads, plays its committed replay (content/replays/<Scene>.txt);
  /// a scene without one just runs. The run is over once "Home" loads again after "End", or
  /// once `until` has loaded when it is given. With `hints`, the bot follows the next-step
  /// hint alone (hint_bot.h) and the replays play only where a grown-up is needed.
  void startAutoplay(bool loop = false, std::string until = "", bool hints = false) {
    autoplay_ = true;
    if (hints) {
      follower_ = makeHintBot(*rt_.world);
      follower_->onAction = [this](const std::string& what) { followed(what); };
    }
    loop_ = loop;
    until_ = std::move(until);
    rt_.printTrail = true;
    auto previous = rt_.world->onSceneLoaded;
    rt_.world->onSceneLoaded = [this, previous](const std::string& scene) {
      if (previous) previous(scene);
      if (scene == "End") sawEnd_ = true;
      if (scene == "Home" && sawEnd_) {
        ++daysPlayed_;
        sawEnd_ = false;
        if (!loop_) finished_ = true;
      }
      if (!until_.empty() && scene == until_) finished_ = true;
      player_.reset();
      gatePlayer_.reset();
      tappedNext_ = false;
      hintsFollowed_ = 0;
      currentScene_ = scene;
      ++visits_[scene];
      if (!shotsDir_.empty()) pendingShot_ = shotName(scene, "first");
      if (follower_) {
        follower_->restart();
        if (!grownUpsScene(scene)) return;
      }
      std::string file = rt_.contentDir + "/replays/" + scene + ".txt";
      if (std::filesystem::exists(file)) loadReplay(file);
    };
  }

  /// The bot's one rule beyond the replays: once a scene's replay has ended, a shown "Next"
  /// button is tapped (the replays play the activity; leading on is the same for all).
  void autoplayAfterReplay() {
    if (!autoplay_ || tappedNext_) return;
    if (player_ && !player_->done()) return;
    // The scene's replay has ended: this is its goal state.
    if (player_ && !shotsDir_.empty() && !goalShotTaken_[currentScene_ + std::to_string(visits_[currentScene_])]) {
      goalShotTaken_[currentScene_ + std::to_string(visits_[currentScene_])] = true;
      pendingShot_ = shotName(currentScene_, "goal");
    }
    engine::Ref<engine::Object> next = rt_.world->find("Next");
    if (!next) return;
    tappedNext_ = true;
    std::vector<engine::ReplayCommand> cmds;
    std::string err;
    engine::parseReplay("wait 10\ntap @Next\nwait 30\n", cmds, err);
    player_ = makePlayer(std::move(cmds));
  }
  bool autoplay() const { return autoplay_; }

  /// With the bot: a PNG of each scene's first frame and of its goal state (when its replay
  /// has ended) goes into `dir` as <Scene>-first.png / <Scene>-goal.png (later visits get
  /// "-2", "-3").
  void setShotsDir(const std::string& dir, std::function<void(const std::string&)> shootNow) {
    shotsDir_ = dir;
    shootNow_ = std::move(shootNow);
    // A scene left before its replay ended still gets its goal shot, just before it goes.
    rt_.world->onBeforeSwitch = [this](const std::string&) {
      std::string key = currentScene_ + std::to_string(visits_[currentScene_]);
      if (currentScene_.empty() || goalShotTaken_[key] || !shootNow_) return;
      goalShotTaken_[key] = true;
      // Drawn and written inside the frame's step: not the frame's own work.
      const auto started = std::chrono::steady_clock::now();
      shootNow_(shotName(currentScene_, "goal"));
      frameTimes.leaveOut(std::chrono::steady_clock::now() - started);
    };
  }
  /// Whether a screenshot waits for this frame's drawing.
  bool hasPendingShot() const { return !pendingShot_.empty(); }
  /// The screenshot the loop should write after drawing this frame, or "".
  std::string takePendingShot() {
    // A scene's first picture is the one of its own first frame, not the held picture of the
    // scene before it that the switching frame shows.
    if (rt_.world->switchedThisFrame()) return "";
    std::string s;
    s.swap(pendingShot_);
    return s;
  }
  /// The last scene's first picture, pending while its switching frame shows the scene before,
  /// is still written before the run ends.
  bool autoplayFinished() const { return finished_ && pendingShot_.empty(); }
  int daysPlayed() const { return daysPlayed_; }
  /// The bot's other rule: when a replay's tap has opened the grown-ups' gate, the bot passes
  /// it as a grown-up would, tapping the keys of the code it asks for, and the replay goes on
  /// after it. Returns whether this frame's input was the gate's.
  bool passGate() {
    if (!autoplay_) return false;
    if (!gatePlayer_ && rt_.world->linkGate().isOpen()) {
      std::vector<engine::ReplayCommand> cmds;
      std::string err;
      if (engine::parseReplay(rt_.world->linkGate().replayToPass(), cmds, err) && !cmds.empty())
        gatePlayer_ = makePlayer(std::move(cmds));
    }
    if (!gatePlayer_) return false;
    if (gatePlayer_->beforeFrame()) return true;
    gatePlayer_.reset();
    return false;
  }

  /// Queues this frame's replay input (or hands it out, see handOutGestures()); false when
  /// the replay has ended (or there is none).
  bool feed() {
    const bool replaying = feedPlayers();
    if (hand_) hand_->endFrame();
    return replaying;
  }

  /// From now on every replay (the scenes', the gate's taps, the tap on "Next") hands its
  /// input to a finger outside the program instead of queueing it (finger_hand_out.h); the
  /// window's frames wait for that finger.
  void handOutGestures() { hand_ = std::make_unique<FingerHandOut>(); }
  /// The hand-out, or null when the bot queues its input itself.
  FingerHandOut* handOut() const { return hand_.get(); }

  /// Writes the dump (its folders are made first). A dump that cannot be written is a
  /// failure of the run (see failure()).
  bool writeDump(const std::string& file) {
    std::string error;
    if (!makeFolderFor(file, error)) {
      fail(error);
      return false;
    }
    std::ofstream out(file);
    if (out) out << engine::dumpWorld(*rt_.world).dump(1) << "\n";
    out.flush();
    if (!out) {
      fail("cannot write the dump " + file);
      return false;
    }
    return true;
  }

  /// Makes the folders of every file and folder the options name, before the first frame.
  /// False (with failure() set) when one cannot be made.
  bool prepareOutputs(const Options& o) {
    std::string error;
    bool ok = makeFolder(o.shotsDir, error) && (o.dump.empty() || makeFolderFor(o.dump, error));
    for (const auto& shot : o.screenshots) ok = ok && makeFolderFor(shot.second, error);
    ok = ok && frameTimes.open(o.frameTimes, error);
    if (!ok) fail(error);
    return ok;
  }

  /// Writes a screenshot through `save` (which writes the frame just drawn). One that cannot
  /// be written is a failure of the run.
  template <typename Save>
  void writeScreenshot(const std::string& file, Save&& save) {
    std::string error;
    if (!makeFolderFor(file, error)) {
      fail(error);
    } else if (!save(file)) {
      fail("cannot write the screenshot " + file);
    }
  }
  /// Counts the --screenshot frames that will never come: the run ended at `lastFrame`.
  void checkScreenshotsTaken(const Options& o, long long lastFrame) {
    for (const auto& [frame, file] : o.screenshots)
      if (frame > lastFrame) {
        fail("the run ended at frame " + std::to_string(lastFrame) + ", before the screenshot of frame " +
             std::to_string(frame) + " (" + file + ")");
        return;
      }
  }

  /// Closes --frame-times at the end of the run; a file that could not be written is a failure.
  void closeFrameTimes() {
    std::string error;
    if (!frameTimes.close(error)) fail(error);
  }
  /// --frame-times: the loops mark where each frame's work begins and ends.
  FrameTimes frameTimes;

  /// The first failure of the run ("" while none): it ends the run, with exit code 1.
  const std::string& failure() const { return failure_; }
  void fail(const std::string& message) {
    if (failure_.empty()) failure_ = message;
  }

 private:
  bool feedPlayers() {
    if (passGate()) return true;
    if (follower_) {
      // A grown-up's replay first; the hint bot once it has ended.
      if (player_ && player_->beforeFrame()) return true;
      follower_->beforeFrame(*rt_.world);
      if (!follower_->problem().empty()) fail(follower_->problem());
      return true;
    }
    autoplayAfterReplay();
    return player_ && player_->beforeFrame();
  }
  std::unique_ptr<engine::ReplayPlayer> makePlayer(std::vector<engine::ReplayCommand> cmds) {
    auto player = std::make_unique<engine::ReplayPlayer>(*rt_.world, std::move(cmds));
    if (hand_)
      player->onInput = [hand = hand_.get()](const engine::InputEvent& e, engine::Vec2 world) { hand->take(e, world); };
    return player;
  }

  Runtime& rt_;
  std::unique_ptr<FingerHandOut> hand_;
  std::unique_ptr<engine::ReplayPlayer> player_;
  std::unique_ptr<engine::ReplayPlayer> gatePlayer_;  ///< the bot's taps through an open gate
  std::unique_ptr<engine::headless::HintFollower> follower_;  ///< --autoplay-hints
  int hintsFollowed_ = 0;  ///< in this visit of the scene
  /// The hint bot acts: the log says what it does, and with a shots folder the hint it
  /// follows is kept as <Scene>-hint-N.png (the world still shows it).
  void followed(const std::string& what) {
    engine::logLine("hint bot: " + currentScene_ + ": " + what);
    ++hintsFollowed_;
    if (shotsDir_.empty() || !shootNow_) return;
    const auto started = std::chrono::steady_clock::now();
    shootNow_(shotName(currentScene_, ("hint-" + std::to_string(hintsFollowed_)).c_str()));
    frameTimes.leaveOut(std::chrono::steady_clock::now() - started);
  }
  std::string shotName(const std::string& scene, const char* kind) {
    int n = visits_[scene];
    std::string name = shotsDir_ + "/" + scene + "-" + kind;
    if (n > 1) name += "-" + std::to_string(n);
    return name + ".png";
  }
  bool autoplay_ = false, loop_ = false, sawEnd_ = false, finished_ = false, tappedNext_ = false;
  int daysPlayed_ = 0;
  std::string shotsDir_, pendingShot_, currentScene_, failure_, until_;
  std::function<void(const std::string&)> shootNow_;
  std::map<std::string, int> visits_;
  std::map<std::string, bool> goalShotTaken_;
};

}  // namespace app
