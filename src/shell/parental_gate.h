#pragma once
// The grown-ups' gate before a link leaves the game: the prefab prefabs/parental-gate.json,
// which the engine's link gate (engine/link_gate.h) opens over the scene, with the game
// stopped, whenever a behaviour opens a link.
//
// It asks for a code of `digits` numbers written out in words ("seven, two, five") on a
// keypad of 1 to 9. A child who cannot read has nothing to go by: random taps pass once in
// 9^digits tries (729 for three), and a wrong code is replaced by a new one. A grown-up who
// reads passes with three taps. The close button, a tap beside the card and the back key go
// back to the game as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

class ParentalGate : public engine::Behaviour {
  LD_BEHAVIOUR(ParentalGate)
 public:
  engine::Ref<engine::TextLabel> words{"words"};      ///< the code in words
  engine::Ref<engine::TextLabel> entered{"entered"};  ///< what has been typed: "7  2  _"
  engine::Ref<engine::TextLabel> note{"note"};        ///< where the link leads, or "try again"
  int digits = 3;

  std::vector<int> code;   ///< the numbers asked for, 1 to 9
  std::vector<int> typed;  ///< the numbers typed so far
  int misses = 0;          ///< wrong codes typed in this gate
  /// Codes asked for in this run. Codes come from a generator of the gate's own, seeded from
  /// the frame and this count: opening a gate leaves the game's random numbers (tile picks,
  /// house ads) as they would have been, and a run with the same input asks the same codes.
  static std::uint64_t codesAsked;

  void onCreated() override;
  void onDestroyed() override;
  /// A keypad key: the number 1 to 9.
  void Key(int number);
  /// Back to the game; the link is dropped.
  void Close();

 private:
  /// Replay commands a grown-up's taps on the keys of the code would be.
  std::string tapsToPass() const;
  void newCode();
  void show();
};

/// "one" to "nine".
const char* numberWord(int number);

}  // namespace game
