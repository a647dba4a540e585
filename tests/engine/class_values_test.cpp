// Class-wide values: one set per world, kept across its scenes, fresh in a new world, and
// shown in dumps under "<Type>.<name>".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/dump.h"
#include "support/headless_world.h"

namespace {

/// Values no behaviour type owns: a plain struct.
struct Tally {
  // A start value other than zero shows that the dump reads the struct's own default: 7 before any
  // scene, 9 after two Counters.
  int seen = 7;
};

class Counter : public engine::Behaviour {
  LD_BEHAVIOUR(Counter)
 public:
  struct ClassWide {
    int created = 0;
    // Empty until the first Counter is created, and dumped as null until then.
    std::optional<std::string> last;
  };
  void onCreated() override {
    // Has to be a reference: changes made to a copy would be lost to the next Counter. Asking for
    // Counter gives its nested ClassWide, asking for Tally gives the struct itself.
    ClassWide& v = world().classValues().of<Counter>();
    ++v.created;
    v.last = self().name();
    ++world().classValues().of<Tally>().seen;
  }
};

void Counter::describe(engine::Describe<Counter>& d) {
  d.classValue("created", &ClassWide::created);
  d.classValue("last", &ClassWide::last);
  // Worked out from the stored values when dumped, so two creations show as 4.
  d.classValue("twice", [](const ClassWide& v) { return v.created * 2; });
  // The dump name comes from the type being described, so this Tally value appears as
  // Counter.seen.
  d.classValue("seen", &Tally::seen);
}

const engine::Registry& counterRegistry() {
  // Built once on first use and kept for the whole run, so the returned reference outlives the
  // worlds made from it.
  static engine::Registry r = [] {
    engine::Registry reg;
    reg.add<Counter>();
    return reg;
  }();
  return r;
}

std::string scene(const char* object) {
  return std::string(R"({"objects": [{"name": ")") + object + R"(", "components": [{"type": "Counter"}]}]})";
}

engine::json valuesOf(testsupport::HeadlessWorld& w) { return engine::dumpWorld(w.world())["classValues"]; }

}  // namespace

TEST(ClassValues, KeptAcrossScenesFreshInANewWorldAndDumpedByName) {
  testsupport::HeadlessWorld w(counterRegistry());
  // No scene is loaded yet, so the values are dumped even before a Counter exists.
  EXPECT_EQ(valuesOf(w), (engine::json{{"Counter.created", 0}, {"Counter.last", nullptr}, {"Counter.twice", 0},
                                       {"Counter.seen", 7}}));
  w.loadText(scene("InOne"), "One");
  w.step();
  w.loadText(scene("InTwo"), "Two");  // the first scene goes; the values stay
  w.step();
  EXPECT_EQ(valuesOf(w), (engine::json{{"Counter.created", 2}, {"Counter.last", "InTwo"}, {"Counter.twice", 4},
                                       {"Counter.seen", 9}}));

  // Made while the first world still lives, so values shared between worlds would show up as a
  // count of 2 here.
  testsupport::HeadlessWorld fresh(counterRegistry());
  EXPECT_EQ(fresh->classValues().of<Counter>().created, 0);
  EXPECT_FALSE(fresh->classValues().of<Counter>().last.has_value());
  fresh.loadText(scene("Elsewhere"), "One");
  EXPECT_EQ(fresh->classValues().of<Counter>().created, 1);
  EXPECT_EQ(w->classValues().of<Counter>().created, 2);  // each world its own
  EXPECT_EQ(w->classValues().of<Counter>().last, "InTwo");
}
