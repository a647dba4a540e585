#pragma once
// --frame-times FILE: one line a frame, "SCENE FRAME MS" separated by blanks, where SCENE is
// the scene the frame showed (after a switch in that frame: the new one), FRAME the run's
// frame number from 1 and MS the milliseconds of the game's own work in that frame, from
// taking input to the end of drawing, before presenting (the wait for the display and the
// pacing to 60 frames a second are not in it; a headless frame's wait for the network is not
// either). A hitch anywhere in a real run shows as one long line.
#include <chrono>
#include <cstdio>
#include <string>

namespace app {

class FrameTimes {
 public:
  FrameTimes() = default;
  ~FrameTimes();
  FrameTimes(const FrameTimes&) = delete;
  FrameTimes& operator=(const FrameTimes&) = delete;

  /// Opens `file` for writing (its folder is made). False with `error` set when it cannot
  /// be written. An empty name records nothing.
  bool open(const std::string& file, std::string& error);
  bool recording() const { return out_ != nullptr; }

  /// The frame's own work begins (input is about to be taken).
  void begin() {
    if (out_) start_ = Clock::now();
  }
  /// Leaves time out of the frame's work (the headless wait for the network).
  void leaveOut(std::chrono::steady_clock::duration waited) { start_ += waited; }
  /// The frame's drawing has ended: writes its line.
  void end(const std::string& scene, long long frame);

  /// Writes what is buffered. False with `error` set when the file could not be written.
  bool close(std::string& error);

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_ = nullptr;
  std::string file_;
  Clock::time_point start_{};
};

}  // namespace app
