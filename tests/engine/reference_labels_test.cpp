// What a missing reference's diagnostic names: a field's key (given by the registry, for editor
// fields, own state and lists alike, in loaded components and in copies), a label a member
// was declared with, and the name an object was looked up by.
#include <gtest/gtest.h>

#include <string>

#include "support/headless_world.h"

namespace {

using engine::Ref;

class Holder : public engine::Behaviour {
  LD_BEHAVIOUR(Holder)
 public:
  Ref<engine::Object> target;
  engine::RefList<engine::Animator> lights;
  Ref<engine::Animator> found;             // own state, found at run time
  Ref<engine::Object> hand{"clock hand"};  // a label of its own

  void UseTarget() { target->setActive(false); }
  void UseLight() { lights[1].state = 1; }
  void UseFound() { found->state = 1; }
  void UseHand() { hand->setActive(false); }
  void UseFind() { world().find("Nowhere")->setActive(false); }
};

void Holder::describe(engine::Describe<Holder>& d) {
  d.field("target", &Holder::target);
  d.field("lights", &Holder::lights);
  d.state("found", &Holder::found);
  d.field("clockHand", &Holder::hand);
  d.op("UseTarget", &Holder::UseTarget);
  d.op("UseLight", &Holder::UseLight);
  d.op("UseFound", &Holder::UseFound);
  d.op("UseHand", &Holder::UseHand);
  d.op("UseFind", &Holder::UseFind);
}

const engine::Registry& holderRegistry() {
  static engine::Registry r = [] {
    engine::Registry reg;
    reg.add<Holder>();
    return reg;
  }();
  return r;
}

}  // namespace

TEST(ReferenceLabels, AMissingReferenceIsNamedByItsKeyInLoadedObjectsAndTheirCopies) {
  testsupport::HeadlessWorld w(holderRegistry());
  w.loadText(R"({"objects": [{"name": "H", "components": [{"type": "Holder", "lights": ["H:Animator"]},
                                                           {"type": "Animator"}]}]})");
  w.step();
  engine::Object& copy = w->copy(w.obj("H"), {1, 0, 0}, 0);
  const struct {
    const char* op;
    const char* named;
  } cases[] = {
      {"UseTarget", "target"},   {"UseLight", "lights[1]"}, {"UseFound", "found"},
      {"UseHand", "clock hand"}, {"UseFind", "Nowhere"},
  };
  for (engine::Object* o : {&w.obj("H"), &copy})
    for (const auto& c : cases) {
      w.clearLog();
      w->sendMessage(*o, c.op);
      EXPECT_EQ(w.log(), (std::vector<std::string>{"engine: Holder on \"" + o->name() + "\" (" + c.op +
                                                   "): missing reference \"" + c.named + "\""}));
    }
}
