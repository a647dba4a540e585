#include "shell/parental_gate.h"

#include <algorithm>
#include <random>

namespace game {

std::uint64_t ParentalGate::codesAsked = 0;

const char* numberWord(int number) {
  static const char* const words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  return number >= 0 && number <= 9 ? words[number] : "?";
}

void ParentalGate::describe(engine::Describe<ParentalGate>& d) {
  d.field("words", &ParentalGate::words);
  d.field("entered", &ParentalGate::entered);
  d.field("note", &ParentalGate::note);
  d.field("digits", &ParentalGate::digits);
  d.state("code", &ParentalGate::code);
  d.state("typed", &ParentalGate::typed);
  d.state("misses", &ParentalGate::misses);
  d.op("Key", &ParentalGate::Key);
  d.op("Close", &ParentalGate::Close);
  d.classValue("codesAsked", [] { return engine::json(codesAsked); }, [] { codesAsked = 0; });
}

void ParentalGate::onCreated() {
  world().linkGate().describePass([this] { return tapsToPass(); });
  newCode();
  const std::string& link = world().linkGate().waitingLink();
  const std::string& purpose = world().linkGate().waitingPurpose();
  note->text = !purpose.empty()                   ? purpose
               : link.rfind("market:", 0) == 0 ? "This opens the app store."
                                                : "This opens a web page.";
}

void ParentalGate::onDestroyed() { world().linkGate().close(); }

void ParentalGate::newCode() {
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
  note->text = "Not those. Try the new numbers.";
  newCode();
}

void ParentalGate::Close() { world().linkGate().close(); }

std::string ParentalGate::tapsToPass() const {
  std::string out = "wait 20\n";  // a grown-up reads first
  for (int n : code) out += "tap @" + self().path() + "/Keys/Key" + std::to_string(n) + "\nwait 6\n";
  return out;
}

}  // namespace game
