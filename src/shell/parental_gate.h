#pragma once
// The grown-ups' gate before a link leaves the game: the prefab prefabs/parental-gate.json,
// which the engine's link gate (engine/link_gate.h) opens over the scene, with the game
// stopped, whenever a behaviour opens a link.
//
// It asks for a code of `digits` numbers written out in words ("seven, two, five, one") on a
// keypad of 1 to 9. A grown-up who reads passes with four taps. A child who cannot read has
// nothing to go by: random taps pass once in 9^digits tries (6561 for four), a wrong code is
// replaced by a new one, and from the third wrong code on the keypad rests: its keys dim, a
// small clock over them turns once while the rest lasts, and taps on the keypad do nothing
// but start the rest again, so a hand that keeps tapping keeps it resting. The first rest
// is 5 s; each wrong code after it rests twice as long as the one before, up to 60 s. A rest
// runs on the real frame time, as the game is stopped. The close button, a tap beside the
// card and the back key go back to the game as it was, resting or not.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

class ParentalGate : public engine::Behaviour {
  LD_BEHAVIOUR(ParentalGate)
 public:
  /// Wrong codes typed before the keypad first rests.
  static constexpr int kFreeMisses = 2;
  static constexpr float kFirstRestSeconds = 5;
  static constexpr float kLongestRestSeconds = 60;

  engine::Ref<engine::TextLabel> words{"words"};      ///< the code in words
  engine::Ref<engine::TextLabel> entered{"entered"};  ///< what has been typed: "7  2  _  _"
  engine::Ref<engine::TextLabel> note{"note"};        ///< where the link leads, or "try again"
  engine::Ref<engine::Object> keys{"keys"};           ///< the keys, dimmed while the keypad rests
  engine::Ref<engine::Object> clock{"clock"};         ///< shown while the keypad rests
  engine::Ref<engine::Object> clockHand{"clock hand"};  ///< turns once in a rest, clockwise from 12
  int digits = 4;

  std::vector<int> code;   ///< the numbers asked for, 1 to 9
  std::vector<int> typed;  ///< the numbers typed so far
  int misses = 0;          ///< wrong codes typed in this gate
  float restLeft = 0;      ///< seconds the keypad still rests (0: it takes taps)
  float restLength = 0;    ///< seconds of the present (or last) rest
  struct ClassWide {
    /// Codes asked for in this run. Codes come from a generator of the gate's own, seeded
    /// from the frame and this count: opening a gate leaves the game's random numbers (tile
    /// picks, house ads) as they would have been, and a run with the same input asks the
    /// same codes.
    std::uint64_t codesAsked = 0;
  };

  void onCreated() override;
  void onFrame() override;
  void onDestroyed() override;
  /// A tap on the keypad: a key's number 1 to 9, or 0 between the keys.
  void Key(int number);
  /// Back to the game; the link is dropped.
  void Close();

  bool resting() const { return restLeft > 0; }

 private:
  /// Replay commands a grown-up's taps on the keys of the code would be (after the rest).
  std::string tapsToPass() const;
  void newCode();
  void show();
  void rest(float seconds);
  /// The keys dimmed and the clock shown, its hand at 12; or the keys as they are.
  void showRest(bool shown);
};

/// "one" to "nine".
const char* numberWord(int number);

}  // namespace game
