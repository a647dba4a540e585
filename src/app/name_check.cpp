/*
 * Gathers lines about names that lead nowhere, in two stages. The constructor takes the list of
 * scenes once and checks the project's first scene and the scenes fixed in registered types;
 * inspect() then goes through the name uses of one built scene and passes scene names and
 * operation names to their own checks. Those add through report(), which drops repeats, and
 * problems() returns a copy of what has gathered so far.
 */
#include "app/name_check.h"

#include <algorithm>

#include "engine/components.h"
#include "engine/json_lite.h"
#include "engine/object.h"

namespace app {
namespace {

std::string where(const engine::NameUse& use) { return use.file + ":" + std::to_string(use.line) + ": "; }

/// The operations of the receiver's behaviours, for the message (", "-separated).
std::string operationsOf(const engine::Object& o, bool message) {
  std::string list;
  for (auto& c : o.components()) {
    // The cast below holds only for behaviours, so other components must be skipped first. The
    // filter on arity matches the one in takes(): the list in the message names just what would
    // have been accepted.
    if (!c->isBehaviour()) continue;
    const engine::ComponentType* t = static_cast<const engine::Behaviour&>(*c).type();
    if (!t) continue;
    for (auto& op : t->ops)
      if (!message || op.arity == 0) list += (list.empty() ? "" : ", ") + op.name;
  }
  return list;
}

bool takes(const engine::Object& o, const std::string& operation, bool message) {
  for (auto& c : o.components()) {
    if (!c->isBehaviour()) continue;
    const engine::ComponentType* t = static_cast<const engine::Behaviour&>(*c).type();
    // A behaviour without a type counts as taking nothing. An operation found with arguments does
    // not end the search for a message, since a later behaviour may have one of the same name
    // without arguments.
    const engine::OperationSpec* op = t ? t->op(operation) : nullptr;
    // A message calls only operations without arguments; a control with an argument calls any.
    if (op && (!message || op->arity == 0)) return true;
  }
  return false;
}

}  // namespace

// Keeps references to both arguments, so they must outlive this object; checkScene() still asks
// content_ for file names later. A scene added after this point is not seen, because scenes_ is
// filled here once.
NameCheck::NameCheck(const engine::Content& content, const engine::Registry& registry)
    : content_(content), registry_(registry), scenes_(content.sceneNames()) {
  // The project's first scene, with the line of its setting.
  std::string project = content_.pathOf("project.json");
  int line = 1;
  if (auto text = content_.read("project.json")) {
    engine::JNode root;
    engine::JsonError err;
    if (engine::parseJson(*text, root, err))
      if (const engine::JNode* f = root.get("firstScene")) line = f->line;
  }
  if (!hasScene(content_.firstScene()))
    problems_.push_back(project + ":" + std::to_string(line) + ": the first scene \"" + content_.firstScene() +
                        "\" does not exist (no " + content_.sceneFile(content_.firstScene()) + ")");
  // Scenes the code switches to by name, one line per missing scene.
  std::vector<std::pair<std::string, std::string>> missing;  // scene, the types that need it
  for (auto& t : registry_.types())
    for (const engine::ComponentType::FixedScene& fixed : t->fixedScenes) {
      const std::string& s = fixed.scene;
      if (hasScene(s)) continue;
      // Joins the types under one entry per scene, in the order first met: if types A and B both
      // name a missing scene X, the result is one line ending in "(A, B)".
      auto it = std::find_if(missing.begin(), missing.end(), [&](auto& m) { return m.first == s; });
      if (it == missing.end())
        missing.emplace_back(s, t->name);
      else
        it->second += ", " + t->name;
    }
  for (auto& [scene, types] : missing)
    problems_.push_back(content_.sceneFile(scene) + ": missing; the code switches to the scene \"" + scene +
                        "\" by name (" + types + ")");
}

void NameCheck::report(std::string problem) {
  // A prefab that many scenes use would repeat its problem once per scene.
  if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end()) problems_.push_back(std::move(problem));
}

bool NameCheck::hasScene(const std::string& name) const {
  return std::find(scenes_.begin(), scenes_.end(), name) != scenes_.end();
}

void NameCheck::inspect(const engine::BuiltScene& scene) {
  for (const engine::NameUse& use : scene.names) {
    const engine::FieldSpec& f = *use.field;
    const engine::Component& c = *use.component;
    engine::json value = f.dump(c);
    // No value (an optional text left empty: a Control that only takes taps) names nothing.
    if (!value.is_string()) continue;
    std::string text = value.get<std::string>();
    std::string sender = std::string(c.typeName()) + "." + f.name;
    // An empty scene name goes on to be reported, while an empty operation is passed over. The
    // last argument is true for a plain message and false only when the field has a withArgument
    // test and it holds for this component.
    if (f.names.kind == engine::FieldNames::Kind::Scene) checkScene(use, text);
    else if (f.names.kind == engine::FieldNames::Kind::Operation && !text.empty())
      checkOperation(use, sender, text, f.names.receiver(c), !(f.names.withArgument && f.names.withArgument(c)));
  }
}

void NameCheck::checkScene(const engine::NameUse& use, const std::string& value) {
  if (hasScene(value)) return;
  std::string field = std::string(use.component->typeName()) + "." + use.field->name;
  if (value.empty())
    report(where(use) + field + " names no scene");
  else
    report(where(use) + field + " names the scene \"" + value + "\", which does not exist (no " +
                        content_.sceneFile(value) + ")");
}

void NameCheck::checkOperation(const engine::NameUse& use, const std::string& sender, const std::string& operation,
                               const engine::Object* receiver, bool message) {
  // Must come first, since the search below dereferences the receiver.
  if (!receiver) {
    report(where(use) + sender + " sends \"" + operation + "\" to no object (its receiver is empty)");
    return;
  }
  if (takes(*receiver, operation, message)) return;
  std::string has = operationsOf(*receiver, message);
  report(where(use) + sender + " sends \"" + operation + "\" to \"" + receiver->path() +
                      "\", which has no behaviour with that operation" +
                      (has.empty() ? std::string(" (it takes none)") : " (it takes: " + has + ")"));
}

std::vector<std::string> NameCheck::problems() const { return problems_; }

}  // namespace app
