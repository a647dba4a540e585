#include "app/window_frames.h"

#include <algorithm>
#include <chrono>

#include "app/turn_picture.h"

namespace app {

namespace {

/// A bot's whole day stays well under an hour of game time; a stuck headless run ends there.
constexpr long long kLongestBotRun = 60LL * 60 * 60;

long long frameLimitOf(const Options& o, bool hasReplay) {
  if (!o.headless || o.frames >= 0) return o.frames;
  if (o.autoplay) return kLongestBotRun;
  return hasReplay ? -1 : 1;
}

}  // namespace

WindowFrames::WindowFrames(const Options& options, Runtime& rt, FrameDriver& driver, engine::Screen& window,
                           std::function<void()> openSound)
    : o_(options),
      rt_(rt),
      driver_(driver),
      window_(window),
      frameLimit_(frameLimitOf(options, driver.hasReplay())),
      netWaitMs_(options.headless ? options.netWaitMs : 0),
      turns_(!options.headless),
      openSound_(std::move(openSound)) {}

void WindowFrames::drawNow() {
  rt_.world->drawList(list_);
  rt_.ads->drawOver(list_, window_.width(), window_.height());
  if (upright_) appendTurnPicture(list_, double(uprightFrames_) / 60.0, *rt_.content);
  window_.draw(list_, [this](std::uint64_t id) { return rt_.world->runtimeImage(id); });
}

void WindowFrames::setHidden(bool hidden) {
  hidden_ = hidden;
  updateSoundPause();
}

void WindowFrames::updateSoundPause() {
  const bool pause = minimised_ || hidden_ || covered_;
  // The world hears only of changes, so several reasons for a pause can overlap and the sound
  // resumes when the last one ends.
  if (pause == paused_) return;
  paused_ = pause;
  rt_.world->setSystemAudioPause(pause);
}

void WindowFrames::followShape() {
  const bool upright = turns_ && window_.height() > window_.width();
  if (upright == upright_) return;
  upright_ = upright;
  uprightFrames_ = 0;
  if (upright)
    rt_.world->holdGameStop(kUprightHolder);
  else
    rt_.world->releaseGameStop(kUprightHolder);
}

WindowFrames::Step WindowFrames::step() {
  FingerHandOut* hand = driver_.handOut();
  for (const engine::InputEvent& e : window_.pollEvents()) inbox_.push_back(e);
  // Until the finger has made the step handed out and its event is here, the game stands
  // still; input the bot did not hand out (another finger, a key) runs a frame of its own.
  const bool foreign = hand && hand->out() && !hand->ready(inbox_);
  if (foreign && inbox_.empty()) return Step::Held;
  // The frame of a step the finger has made began when the step was handed out.
  const bool resumed = !foreign && hand && hand->out();
  if (!resumed) {
    const long long frame = frame_ + 1;
    if (frameLimit_ >= 0 && frame > frameLimit_) return Step::Over;
    frame_ = frame;
    lastFrame_ = frame;
    if (frame == 2 && openSound_) openSound_();
    rt_.ads->advance(1.0 / 60.0);
    covered_ = rt_.ads->covering();
  }
  rt_.world->setScreenSize(window_.width(), window_.height());
  followShape();
  const engine::ScreenRect view = rt_.world->view();
  // The interstitial's close button is sized for the view it covers (a fingertip at least).
  rt_.ads->setView(int(view.width), int(view.height), window_.pixelsPerPoint());
  for (const engine::InputEvent& e : inbox_) {
    if (e.kind == engine::InputEvent::Kind::Quit) rt_.world->queueInput(e);
    if (upright_) continue;  // the turn picture takes no input
    if (!covered_) {
      rt_.world->queueInput(e);
    } else {
      engine::InputEvent inView = e;  // the interstitial covers the view: its own coordinates
      inView.x -= view.x;
      inView.y -= view.y;
      rt_.ads->takeInput(inView);  // its close button or the back key closes it
    }
  }
  if (resumed) hand->arrived(inbox_);
  if (foreign) hand->foreignFrame();
  inbox_.clear();
  // While an interstitial covers the window the game holds as a phone holds it: no game
  // frame runs and the sound pauses until it closes (and while the window is minimised).
  // Held upright it holds the same way, stopped besides.
  minimised_ = window_.minimised();
  updateSoundPause();
  if (upright_) {
    ++uprightFrames_;
    return Step::Ran;
  }
  if (!covered_) {
    if (!foreign && !resumed) {
      bool replaying = driver_.feed();
      if (!replaying && driver_.hasReplay() && o_.frames < 0 && !o_.autoplay) {
        lastFrame_ = frame_ - 1;
        return Step::Over;
      }
      // This frame's step is out: the frame goes on once the finger has made it.
      if (hand && hand->out()) return Step::Held;
    }
    // Keeps headless runs deterministic on any machine: the network gets a bounded chance to
    // answer before each step while transfers are in flight.
    if (netWaitMs_ > 0 && rt_.downloads->inFlight() > 0) {
      const auto waitFrom = std::chrono::steady_clock::now();
      rt_.downloads->poll(netWaitMs_);
      driver_.frameTimes.leaveOut(std::chrono::steady_clock::now() - waitFrom);
    }
    rt_.world->step(1.0f / 60.0f);
  }
  return Step::Ran;
}

bool WindowFrames::frame(int steps) {
  if (over_) return false;
  const long long first = frame_ + 1;
  driver_.frameTimes.begin();
  const auto stepsFrom = std::chrono::steady_clock::now();
  int ran = 0;
  for (int i = 0; i < std::max(1, steps); ++i) {
    const Step done = step();
    if (done == Step::Over) {
      over_ = true;
      return false;
    }
    if (done == Step::Held) break;
    ++ran;
    // A scene's first-frame shot is of the frame it loaded in: stop catching up there.
    if (driver_.hasPendingShot()) break;
  }
  lastStepsMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepsFrom).count();
  // Nothing ran (the game waits for the bot's finger): the picture shown is still the
  // world's, so nothing is drawn, recorded or shown again; a page's browser keeps showing it.
  if (ran == 0) return true;
  if (window_.showsFrames()) drawNow();
  if (afterDraw_) afterDraw_();
  driver_.frameTimes.end(rt_.world->sceneName(), frame_);
  std::vector<std::string> shots;
  for (auto& [f, file] : o_.screenshots)
    if (f >= first && f <= frame_) shots.push_back(file);
  if (!covered_)
    if (std::string s = driver_.takePendingShot(); !s.empty()) shots.push_back(s);
  if (!shots.empty() && !window_.showsFrames()) drawNow();
  for (const std::string& file : shots)
    driver_.writeScreenshot(file, [&](const std::string& f) { return window_.saveScreenshot(f); });
  window_.present();
  over_ = !driver_.failure().empty() || rt_.world->quitRequested() || rt_.quitRequested() || driver_.autoplayFinished();
  return !over_;
}

}  // namespace app
