#pragma once
// The steps of an activity as content writes them for NextStepHint: each step names the
// object to hint, for a drag also the object it is carried onto ("to"; without it the step
// is a tap on the object), and the tests that make it the next step. A test reads a value an object
// already shows (its active flag, its number of children, its animation state, or a field of
// one of its behaviours through the registry's field table) and compares it with a constant:
//
//   {"hint": "Machine/Door", "when": [
//      {"field": "Load1:MoveThing.onCollider", "is": true},
//      {"field": "Machine/Door:ChangeAnimation.state", "is": 1}]}
//   {"hint": "Load1", "to": "Machine/Opening", "when": [{"field": "Load1:MoveThing.checkFinish", "is": false}]}
//   {"hint": "Next", "when": [{"active": "Next", "is": true}]}
//   {"hint": null, "when": [{"children": "Line", "atLeast": 8}]}     // wait: nothing glows
//   {"hint": "Load1", "when": [{"distance": ["Load1", "Machine/Opening"], "atMost": 1}]}
//
// Sources: "active", "children", "animator" (an object path), "field" ("Path:Type.field") or
// "distance" (two object paths: how far apart their positions are, in world units, x and y).
// Comparisons: "is", "not" (any JSON value), "atLeast", "atMost" (numbers). A test on an
// object or behaviour that has been removed does not hold, except that a removed object is
// not active. Unknown types, fields and objects fail the scene file with its line.
#include <string>
#include <vector>

#include "engine/registry.h"

namespace game {

struct HintTest {
  enum class Source { Active, Children, Animator, Field, Distance };
  enum class Compare { Is, Not, AtLeast, AtMost };
  Source source = Source::Active;
  Compare compare = Compare::Is;
  engine::Ref<engine::Object> object{"hint test object"};
  engine::Ref<engine::Object> other{"hint test object"};  ///< Distance: the second object
  engine::Ref<engine::Behaviour> behaviour{"hint test behaviour"};
  std::string field;     ///< Field: the behaviour's registered field
  engine::json value;    ///< the constant compared with
  std::string written;   ///< the source as the file wrote it (dumps)
  std::string writtenOther;  ///< Distance: the second path as the file wrote it

  /// Whether the value the object shows now passes the comparison.
  bool holds() const;
  /// The value the object shows now; null when the object or behaviour is gone.
  engine::json current() const;
};

struct HintStep {
  /// The object that glows while this is the next step; empty: wait, nothing glows.
  engine::Ref<engine::Object> hint{"hint"};
  /// Where a drag carries `hint`; empty: the step is a tap on `hint`.
  engine::Ref<engine::Object> to{"to"};
  std::vector<HintTest> when;
  /// Every test holds (a step without tests always does).
  bool holds() const;
};

}  // namespace game

namespace engine {

template <>
struct FieldTraits<game::HintStep> {
  static void load(game::HintStep& v, const JNode& n, LoadContext& c);
  static json dump(const game::HintStep& v);
};

}  // namespace engine
