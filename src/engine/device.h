#pragma once
// Device services the behaviours reach through the world: links, quitting, randomness and
// network reachability. Tests replace them with a recording fake (RecordingDevice).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {

class Device {
 public:
  virtual ~Device() = default;
  /// Hands a link to the device (the store or the browser). Returns false if it was refused.
  virtual bool openLink(const std::string& url) = 0;
  /// Ends the app after the current frame.
  virtual void quit() = 0;
  /// Whether the device has any network path (the OS's reachability state).
  virtual bool networkReachable() = 0;
  /// Whether the game runs inside a scene editor (never, in this engine).
  virtual bool inEditor() const { return false; }
  /// Called once a frame on the frame thread (World::step, with the downloads): a device
  /// collects here what it started and reports what went wrong, without blocking.
  virtual void poll() {}
};

/// A device that records what the game asked of it.
class RecordingDevice : public Device {
 public:
  bool openLink(const std::string& url) override {
    links.push_back(url);
    return true;
  }
  void quit() override { ++quitCount; }
  bool networkReachable() override { return reachable; }

  std::vector<std::string> links;
  int quitCount = 0;
  bool reachable = true;
};

/// The world's source of uniform random integers (seedable for tests and replays).
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  /// Uniform integer in [low, high); `low` when the range is empty.
  int range(int low, int high) {
    if (high <= low) return low;
    std::uniform_int_distribution<int> d(low, high - 1);
    return d(gen_);
  }
  /// Uniform float in [low, high].
  float range(float low, float high) {
    std::uniform_real_distribution<float> d(low, high);
    return d(gen_);
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
