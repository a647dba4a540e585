/*
 * Turns the hint steps written in content into tests and evaluates them against live objects.
 * Loading has two stages: loadTest parses and checks the text at once, then defers the path
 * lookups, which fill in the references through a kept pointer. Afterwards HintStep::holds asks
 * its tests, and each fetches current() and compares that with its constant. Dumping goes back to
 * the paths as written, not to the resolved objects.
 */
#include "shell/hint_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/components.h"

namespace game {

namespace {

using engine::json;
using engine::JNode;
using engine::LoadError;

/// A constant of a test: null, true/false, a number or a text.
json constantOf(const JNode& n) {
  // Whole numbers stay integers, so they are written back without a fraction; arrays and objects
  // are refused.
  switch (n.type) {
    case JNode::Type::Null: return nullptr;
    case JNode::Type::Bool: return n.boolean;
    case JNode::Type::Number: return n.integer ? json(static_cast<long long>(n.number)) : json(n.number);
    case JNode::Type::String: return n.text;
    default: throw LoadError(n.line, std::string("a hint test compares with a plain value, found ") + n.typeText());
  }
}

// Numbers meet as doubles, so a constant 1 matches a field holding 1.0; for other types both kind
// and value must agree.
bool sameValue(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  return a == b;
}

// The order of both tables must match the enums Source and Compare: loadTest casts the index found
// here to the enum, and the dump indexes back with it. For example, "distance" at index 4 becomes
// Source::Distance.
const char* const kSources[] = {"active", "children", "animator", "field", "distance"};
const char* const kCompares[] = {"is", "not", "atLeast", "atMost"};

void loadTest(HintTest& t, const JNode& n, engine::LoadContext& c) {
  if (!n.isObject())
    engine::fieldTypeError(n, "a hint test {\"active\"|\"children\"|\"animator\"|\"field\"|\"distance\": ..., \"is\"|...}");
  const JNode* source = nullptr;
  const JNode* constant = nullptr;
  for (auto& [k, v] : n.members) {
    // The key is captured under a new name because a structured binding cannot be captured
    // directly before C++20.
    auto named = [&key = k](const char* x) { return key == x; };
    if (std::any_of(std::begin(kSources), std::end(kSources), named)) {
      if (source) throw LoadError(v.line, "a hint test reads one value (\"" + k + "\" is a second)");
      source = &v;
      t.source = static_cast<HintTest::Source>(std::find_if(std::begin(kSources), std::end(kSources), named) -
                                               std::begin(kSources));
    } else if (std::any_of(std::begin(kCompares), std::end(kCompares), named)) {
      if (constant) throw LoadError(v.line, "a hint test makes one comparison (\"" + k + "\" is a second)");
      constant = &v;
      t.compare = static_cast<HintTest::Compare>(std::find_if(std::begin(kCompares), std::end(kCompares), named) -
                                                 std::begin(kCompares));
    } else if (k != "comment") {
      throw LoadError(v.line, "unknown key \"" + k +
                                  "\" in a hint test (active, children, animator, field, distance; is, not, atLeast, atMost)");
    }
  }
  // Checked only after the loop, since the two keys may come in either order.
  if (!source) throw LoadError(n.line, "a hint test needs \"active\", \"children\", \"animator\", \"field\" or \"distance\"");
  if (!constant) throw LoadError(n.line, "a hint test needs \"is\", \"not\", \"atLeast\" or \"atMost\"");
  t.value = constantOf(*constant);
  // This check lets holds() read the constant as a double without testing its type again.
  if ((t.compare == HintTest::Compare::AtLeast || t.compare == HintTest::Compare::AtMost) && !t.value.is_number())
    engine::fieldTypeError(*constant, "a number");
  const int line = source->line;
  // The deferred lookups run later and write through this address, so the test must not move until
  // they have. The line number is copied so a late error can still name its place.
  HintTest* target = &t;
  if (t.source == HintTest::Source::Distance) {
    if (!source->isArray() || source->items.size() != 2 || !source->items[0].isString() || !source->items[1].isString())
      engine::fieldTypeError(*source, "two object paths [\"A\", \"B\"]");
    t.written = source->items[0].text;
    t.writtenOther = source->items[1].text;
    c.defer([target, line, &c] {
      target->object = c.objectAt(target->written, line).ref("hint test object");
      target->other = c.objectAt(target->writtenOther, line).ref("hint test object");
    });
    return;
  }
  if (!source->isString()) engine::fieldTypeError(*source, "an object path");
  t.written = source->text;
  if (t.source != HintTest::Source::Field) {
    c.defer([target, line, &c] { target->object = c.objectAt(target->written, line).ref("hint test object"); });
    return;
  }
  // The last colon ends the path, so the path may itself contain colons or dots; the first dot
  // after it ends the type. "Load1:MoveThing.onCollider" gives the spec "Load1:MoveThing" and the
  // field "onCollider". A trailing dot with no field name is refused.
  const auto colon = t.written.rfind(':');
  const auto dot = t.written.find('.', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || dot == std::string::npos || dot + 1 == t.written.size())
    throw LoadError(line, "a field is written \"Path:Type.field\", found \"" + t.written + "\"");
  t.field = t.written.substr(dot + 1);
  const std::string spec = t.written.substr(0, dot);
  c.defer([target, spec, line, &c] {
    engine::Component* comp = engine::componentFor(
        spec, line, c, [](engine::Component* k) { return k->isBehaviour(); }, "behaviour");
    // The filter passed to componentFor accepts behaviours only, which is what makes this cast
    // valid.
    auto* b = static_cast<engine::Behaviour*>(comp);
    // With the field verified here, current() can look it up and dump it without a null test.
    if (!b->type() || !b->type()->field(target->field))
      throw LoadError(line, std::string(comp->typeName()) + " has no field \"" + target->field + "\"");
    target->behaviour = engine::Ref<engine::Behaviour>(b->anchor(), "hint test behaviour");
    target->object = b->object().ref("hint test object");
  });
}

}  // namespace

json HintTest::current() const {
  engine::Object* o = object.get();
  // Answered before the null test, so a removed object reads as false instead of null and a test
  // {"is": false} holds for it.
  if (source == Source::Active) return o != nullptr && o->activeInScene();
  if (!o) return nullptr;
  switch (source) {
    case Source::Children: return o->childCount();
    case Source::Animator: {
      engine::Animator* a = o->find<engine::Animator>();
      return a ? json(a->state) : json(nullptr);
    }
    case Source::Field: {
      engine::Behaviour* b = behaviour.get();
      // The behaviour is checked separately, as it can be gone while its object still exists.
      if (!b) return nullptr;
      return b->type()->field(field)->dump(*b);
    }
    case Source::Distance: {
      engine::Object* b = other.get();
      if (!b) return nullptr;
      // Depth is left out: points at (0, 0) and (3, 4) are 5 apart whatever their depths.
      const engine::Vec3 p = o->position(), q = b->position();
      return std::hypot(p.x - q.x, p.y - q.y);
    }
    default: return nullptr;
  }
}

bool HintTest::holds() const {
  const json now = current();
  // Null means there was nothing to read. Without this line a "not" test against 1 would hold for
  // a removed object. A null constant passes on, so "is": null can still match.
  if (now.is_null() && !value.is_null()) return false;
  switch (compare) {
    case Compare::Is: return sameValue(now, value);
    case Compare::Not: return !sameValue(now, value);
    case Compare::AtLeast: return now.is_number() && now.get<double>() >= value.get<double>();
    case Compare::AtMost: return now.is_number() && now.get<double>() <= value.get<double>();
  }
  return false;
}

bool HintStep::holds() const {
  // Stops at the first failing test, so the later ones are not read.
  return std::all_of(when.begin(), when.end(), [](const HintTest& t) { return t.holds(); });
}

}  // namespace game

namespace engine {

void FieldTraits<game::HintStep>::load(game::HintStep& v, const JNode& n, LoadContext& c) {
  if (!n.isObject()) fieldTypeError(n, "a step {\"hint\": path or null, \"to\": path, \"when\": [tests]}");
  // All keys are checked before anything is written into the step.
  for (auto& [k, m] : n.members)
    if (k != "hint" && k != "to" && k != "when" && k != "comment")
      throw LoadError(m.line, "unknown key \"" + k + "\" in a hint step (hint, to, when)");
  const JNode* h = n.get("hint");
  if (!h) throw LoadError(n.line, "a hint step names its \"hint\" (an object path, or null to wait)");
  FieldTraits<Ref<Object>>::load(v.hint, *h, c);
  if (const JNode* to = n.get("to")) {
    if (h->isNull()) throw LoadError(to->line, "a step that waits (\"hint\": null) carries nothing \"to\" anywhere");
    if (!to->isString()) fieldTypeError(*to, "an object path");
    FieldTraits<Ref<Object>>::load(v.to, *to, c);
  }
  const JNode* when = n.get("when");
  if (!when || !when->isArray()) throw LoadError(when ? when->line : n.line, "a hint step lists its tests in \"when\"");
  // Clearing first makes each test start from its defaults; resize alone would keep old entries
  // with their earlier references.
  v.when.clear();
  v.when.resize(when->items.size());  // sized once: the deferred lookups keep pointers into it
  for (std::size_t i = 0; i < when->items.size(); ++i) game::loadTest(v.when[i], when->items[i], c);
}

json FieldTraits<game::HintStep>::dump(const game::HintStep& v) {
  json tests = json::array();
  for (const auto& t : v.when) {
    // Using the written text keeps the output the same before the lookups have run and after an
    // object is removed.
    const json source = t.source == game::HintTest::Source::Distance ? json::array({t.written, t.writtenOther})
                                                                       : json(t.written);
    tests.push_back({{game::kSources[static_cast<int>(t.source)], source},
                    {game::kCompares[static_cast<int>(t.compare)], t.value}});
  }
  json out = {{"hint", FieldTraits<Ref<Object>>::dump(v.hint)}, {"when", tests}};
  // Left out for a tap rather than written as null, because load() accepts only a string for "to".
  if (v.to.anchor()) out["to"] = FieldTraits<Ref<Object>>::dump(v.to);
  return out;
}

}  // namespace engine
