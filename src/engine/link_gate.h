#pragma once
// The one door out of the game, and the one way a grown-up's answer comes in. The world hands
// this to behaviours as their device (World::device()), so every link any behaviour opens
// passes here, and only here does the device's own opener get called; what only a grown-up
// may decide for the child (accepting the terms of use) asks here too (askGrownUp()).
//
// With the deployment setting "parentalGate" on (also when it is missing), a link is not
// opened at once, nor an answer given: it waits while the grown-ups' gate, the content's
// prefab "prefabs/parental-gate.json", opens over the scene with the game stopped. pass()
// hands the waiting link to the device (or runs the waiting answer); close() drops it. Both
// take the gate away and release the gate's hold on the game stop (a game that something
// else holds stopped stays stopped). The back key closes an open gate (World::stepInput)
// and reaches nothing else in that frame. With the setting off, links go to the device and
// answers are given at once, as they did before the gate existed.
//
// A gate that cannot be shown (its prefab missing or broken) keeps the link closed (the
// answer not given) and says so in one diagnostic line. While a gate is open, a further
// link or question is refused.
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
  void poll() override { device_.poll(); }

  /// Something only a grown-up may do for the child: `granted` runs once a grown-up has
  /// passed the gate (at once with the gate off), never when the gate is closed. `purpose`
  /// is what the gate says it is for ("This accepts the terms of use."). `granted` may run
  /// in a later frame: it must hold no reference to a behaviour (the scene may have gone).
  /// Returns false when the gate is refused (one already open) or cannot be shown.
  bool askGrownUp(const std::string& purpose, std::function<void()> granted);

  /// Whether the deployment asks for the gate before links.
  bool enabled() const;
  /// A link or a question waits behind a shown gate.
  bool isOpen() const;
  /// The link waiting behind the gate ("" when none).
  const std::string& waitingLink() const;
  /// What the waiting question is for ("" for a link or when none waits).
  const std::string& waitingPurpose() const;
  /// The gate object in the scene (empty when none).
  const Ref<Object>& gateObject() const { return gate_; }

  /// The shown gate's behaviour says how a grown-up passes it, as replay commands (the bot,
  /// the replay command "gate" and the tests pass it that way, through real taps).
  void describePass(std::function<std::string()> replayText) { passText_ = std::move(replayText); }
  /// Replay commands that pass the open gate; "" when none is open or it described none.
  std::string replayToPass() const { return isOpen() && passText_ ? passText_() : std::string(); }

  /// The grown-up passed the gate: the waiting link goes to the device (the waiting answer
  /// is given), the gate closes.
  void pass();
  /// The gate was closed without passing: the waiting link or answer is dropped.
  void close();

 private:
  /// Shows the gate for what now waits; false (and nothing waits) when it cannot.
  bool show(const char* what);

  struct Waiting {
    std::string link;                 ///< a link to open, or
    std::string purpose;              ///< what the question is for, with
    std::function<void()> granted;    ///< the answer to give
  };
  World& world_;
  Device& device_;
  std::optional<Waiting> waiting_;
  Ref<Object> gate_{"parental gate"};
  std::function<std::string()> passText_;
};

}  // namespace engine
