#pragma once
// The one door out of the game. The world hands this to behaviours as their device
// (World::device()), so every link any behaviour opens passes here, and only here does the
// device's own opener get called.
//
// With the deployment setting "parentalGate" on (also when it is missing), a link is not
// opened at once: it waits while the grown-ups' gate, the content's prefab
// "prefabs/parental-gate.json", opens over the scene with the game stopped. pass() hands the
// waiting link to the device; close() drops it. Both take the gate away and release the gate's
// hold on the game stop; a game that something else holds stopped stays stopped. The back key closes
// an open gate (World::stepInput) and reaches nothing else in that frame. With the setting
// off, links go to the device at once, as they did before the gate existed.
//
// A gate that cannot be shown (its prefab missing or broken) keeps the link closed and says
// so in one diagnostic line. While a gate is open, a further link is refused.
#include <functional>
#include <optional>
#include <string>

#include "engine/device.h"
#include "engine/refs.h"

namespace engine {

class World;
class Object;

class LinkGate : public Device {
 public:
  static constexpr const char* kPrefab = "prefabs/parental-gate.json";
  /// The gate's name among the holders of the game stop (World::holdGameStop).
  static constexpr const char* kStopHolder = "grown-ups' gate";

  LinkGate(World& world, Device& device) : world_(world), device_(device) {}

  bool openLink(const std::string& url) override;
  void quit() override { device_.quit(); }
  bool networkReachable() override { return device_.networkReachable(); }
  bool inEditor() const override { return device_.inEditor(); }

  /// Whether the deployment asks for the gate before links.
  bool enabled() const;
  /// A link waits behind a shown gate.
  bool isOpen() const;
  /// The link waiting behind the gate ("" when none).
  const std::string& waitingLink() const;
  /// The gate object in the scene (empty when none).
  const Ref<Object>& gateObject() const { return gate_; }

  /// The shown gate's behaviour says how a grown-up passes it, as replay commands (the bot,
  /// the replay command "gate" and the tests pass it that way, through real taps).
  void describePass(std::function<std::string()> replayText) { passText_ = std::move(replayText); }
  /// Replay commands that pass the open gate; "" when none is open or it described none.
  std::string replayToPass() const { return isOpen() && passText_ ? passText_() : std::string(); }

  /// The grown-up passed the gate: the waiting link goes to the device, the gate closes.
  void pass();
  /// The gate was closed without passing: the waiting link is dropped.
  void close();

 private:
  World& world_;
  Device& device_;
  std::optional<std::string> waiting_;
  Ref<Object> gate_{"parental gate"};
  std::function<std::string()> passText_;
};

}  // namespace engine
