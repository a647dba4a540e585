/*
 * Asks for a random code of digits spelled out in words and lets the waiting link through once the
 * same digits are typed. Key collects taps in typed until it is as long as code, then either
 * passes the link gate or draws a new code and, after enough misses, starts a rest. onFrame runs
 * that rest down; restLeft above 0 is the one sign that the keypad rests.
 */
#include "shell/parental_gate.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace game {
namespace {

/// How opaque the keys are drawn while the keypad rests.
constexpr float kRestingAlpha = 0.35f;

// Walks the whole subtree and overwrites alphas with one value, so differing alphas set on the
// keys are not kept. The resting alpha has to stay above 0, or a dimmed outline would be taken for
// a missing one and not come back.
void setAlpha(engine::Object& o, float alpha) {
  for (const auto& c : o.components()) {
    if (auto* s = dynamic_cast<engine::SpriteDrawing*>(c.get())) s->tint.a = alpha;
    if (auto* l = dynamic_cast<engine::TextLabel*>(c.get())) {
      l->color.a = alpha;
      if (l->outline.a > 0) l->outline.a = alpha;  // a label without an outline keeps none
    }
  }
  for (engine::Object* child : o.children()) setAlpha(*child, alpha);
}

}  // namespace

const char* numberWord(int number) {
  static const char* const words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  return number >= 0 && number <= 9 ? words[number] : "?";
}

void ParentalGate::describe(engine::Describe<ParentalGate>& d) {
  d.field("words", &ParentalGate::words);
  d.field("entered", &ParentalGate::entered);
  d.field("note", &ParentalGate::note);
  d.field("keys", &ParentalGate::keys);
  d.field("clock", &ParentalGate::clock);
  d.field("clockHand", &ParentalGate::clockHand);
  d.field("digits", &ParentalGate::digits);
  d.state("code", &ParentalGate::code);
  d.state("typed", &ParentalGate::typed);
  d.state("misses", &ParentalGate::misses);
  d.state("restLeft", &ParentalGate::restLeft);
  d.state("restLength", &ParentalGate::restLength);
  d.op("Key", &ParentalGate::Key);
  d.op("Close", &ParentalGate::Close);
  d.classValue("codesAsked", &ClassWide::codesAsked);
}

void ParentalGate::onCreated() {
  world().linkGate().describePass([this] { return tapsToPass(); });
  newCode();
  showRest(false);
  const std::string& link = world().linkGate().waitingLink();
  const std::string& purpose = world().linkGate().waitingPurpose();
  note->text = !purpose.empty()                   ? purpose
               : link.rfind("market:", 0) == 0 ? "This opens the app store."
                                                : "This opens a web page.";
}

void ParentalGate::onFrame() {
  if (!resting()) return;
  // Stops at exactly 0, so the frame that ends the rest falls through to showRest(false) once, and
  // later frames return at the top.
  restLeft = std::max(0.0f, restLeft - world().frameSeconds());
  if (resting()) {
    // With 15 s left of 20 the hand stands at -90 degrees, a quarter turn clockwise.
    clockHand->setLocalRotation(-360 * (1 - restLeft / restLength));
    return;
  }
  showRest(false);
  note->text = "Try the new numbers.";
}

void ParentalGate::onDestroyed() { world().linkGate().close(); }

void ParentalGate::newCode() {
  std::uint64_t& codesAsked = world().classValues().of<ParentalGate>().codesAsked;
  // Counting up before use gives two codes drawn in the same frame different seeds.
  std::mt19937_64 rng(world().frameCount() * 0x9E3779B97F4A7C15ull + ++codesAsked);
  std::uniform_int_distribution<int> number(1, 9);
  code.assign(static_cast<std::size_t>(std::clamp(digits, 1, 6)), 0);
  for (int& n : code) n = number(rng);
  typed.clear();
  show();
}

void ParentalGate::show() {
  std::string said, shown;
  for (std::size_t i = 0; i < code.size(); ++i) {
    said += (i ? ", " : "") + std::string(numberWord(code[i]));
    shown += (i ? "  " : "") + (i < typed.size() ? std::to_string(typed[i]) : std::string("_"));
  }
  words->text = said;
  entered->text = shown;
}

void ParentalGate::Key(int number) {
  if (resting()) {
    restLeft = restLength;  // a hand still tapping keeps the keypad resting
    clockHand->setLocalRotation(0);
    return;
  }
  // Key 0, a tap between the keys, restarts a rest above but is dropped here.
  if (number < 1 || number > 9 || typed.size() >= code.size()) return;
  typed.push_back(number);
  if (typed.size() < code.size()) {
    show();
    return;
  }
  if (typed == code) {
    world().linkGate().pass();
    return;
  }
  ++misses;
  newCode();
  if (misses <= kFreeMisses) {
    note->text = "Not those. Try the new numbers.";
    return;
  }
  const int longer = std::min(misses - kFreeMisses - 1, 8);  // 5 s doubled 8 times is past the longest
  // The third miss rests 5 s, the fourth 10, then 20 and 40; the seventh would give 80 and is cut
  // to 60.
  rest(std::min(kFirstRestSeconds * float(1 << longer), kLongestRestSeconds));
}

void ParentalGate::rest(float seconds) {
  restLength = restLeft = seconds;
  showRest(true);
  note->text = "Too many tries. Wait for the clock.";
}

void ParentalGate::showRest(bool shown) {
  setAlpha(*keys, shown ? kRestingAlpha : 1);
  clock->setActive(shown);
  clockHand->setLocalRotation(0);
}

void ParentalGate::Close() { world().linkGate().close(); }

// Counts 60 frames to a second: with 5 s of rest left the first command is "wait 320", with none
// left "wait 20".
std::string ParentalGate::tapsToPass() const {
  // A grown-up waits out a rest, then reads the code first.
  const int waitFrames = 20 + int(std::ceil(restLeft * 60));
  std::string out = "wait " + std::to_string(waitFrames) + "\n";
  for (int n : code) out += "tap @" + self().path() + "/Keys/Key" + std::to_string(n) + "\nwait 6\n";
  return out;
}

}  // namespace game
