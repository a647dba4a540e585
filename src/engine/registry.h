#pragma once
// The component registry. Every component type, the engine's built-ins (components.h; their
// tables in component_fields.cpp) and the game's behaviours alike, lists in one static
// `describe` function beside its class: its fields (key -> member; the member's type picks
// the kind, field_kinds.h), and for behaviours its named operations and class-wide values.
// The scene loader, the copier, the dump and the content check read only that table, so a
// field's key is written once: a reference member is declared without one (`Ref<Object>
// hintFigure;`) and the table labels it with its key whenever a component of the type is
// made, which is what a missing reference's diagnostic names. The member's name says what it
// holds; the key is the one the scene files use (`d.field("goal", &MoveThing::hintFigure)`).
//
//   void MoveThing::describe(Describe<MoveThing>& d) {
//     d.field("comeBack", &MoveThing::glideSpeed);
//     d.op("changeState0", &PowerOn::changeState0);
//     d.classValue("nextLevelname", &GameManager::ClassWide::nextLevelname);  // class_values.h
//   }
//
// Two numbers written [a, b] into two members, a name read as one of a few values, and a
// value the dump shows but no file sets:
//     d.pair("bob", &AnimationClip::bobAmplitude, &AnimationClip::bobPeriod);
//     d.choice("shape", &Collider::shape, {{"box", Collider::Shape::Box}, {"circle", ...}});
//     d.state("playing", [](const SoundSource& s) { return json(s.playRequested()); });
//
// A text field that names something the content check must find says so with a kind:
//     d.field("nameLever", &nextScene::nameLever, namesScene);            // a scene
//     d.field("MessageCallback", &TweenPress2::message,
//             operationOn(&TweenPress2::receiver));                      // an operation there
//     d.switchesTo("AdmobLoading");                                       // a scene named in code
//     d.switchesTo("Home", "NextScreen");                 // ... reached only through that operation
//     d.switchesToValueOf("Loading.name");                // the scene a class value names
// A scene field whose scene is reached through another scene (stored for the loading screen,
// which moves on to it) says which, and when:
//     d.field("nameLever", &nextScene::nameLever,
//             namesSceneThrough("AdmobLoading", &nextScene::isSpecialNext));
// An object field whose object the behaviour shows in the scene's first moments (a popup
// that greets the player) says so, with the condition it applies when the stored settings
// tell it; the next scene's pictures are then made ready with its first frame:
//     d.field("PopUpPolicy_destroy", &RemoteControlPolicy::PopUpPolicy_destroy, shownAtStart);
//     d.field("intro", &CheckRun::intro, shownAtStartWhen(&CheckRun::firstStart));
// A key the file must give (with how to give "nothing" where that is allowed):
//     d.field("operation", &Control::operation, required("null for one that only takes taps"));
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/class_values.h"
#include "engine/field_kinds.h"

namespace engine {

class SettingsStore;
class Registry;

/// What a field's text names, so that the content check can resolve it: a scene of the
/// content, or an operation sent to an object.
struct FieldNames {
  enum class Kind { Nothing, Scene, Operation } kind = Kind::Nothing;
  /// Operation: the receiving object (nullptr when the field holding it is empty).
  std::function<const Object*(const Component&)> receiver;
  /// Operation: whether it goes with an argument (then an operation taking one is called);
  /// empty: always a message without argument.
  std::function<bool(const Component&)> withArgument;
  /// Scene: "" when the behaviour switches to the named scene itself; else the scene it
  /// switches to instead, which moves on to the named one (the loading screen), whenever
  /// `through` holds for the behaviour (always when it is empty).
  std::string throughScene;
  std::function<bool(const Component&)> through;
};

/// Field kind tags for Describe::field.
struct NamesScene {};
inline constexpr NamesScene namesScene{};
template <class B>
struct NamesSceneThrough {
  const char* scene;
  bool B::*when;
};
/// The field names a scene reached through `scene`: the behaviour stores the name and switches
/// to `scene`, which moves on to it. With `when`, only while that flag of the behaviour is set
/// (otherwise it switches to the named scene itself).
template <class B>
NamesSceneThrough<B> namesSceneThrough(const char* scene, bool B::*when = nullptr) {
  return {scene, when};
}
/// The field's object is made active in the scene's first moments (onCreated, onFirstFrame)
/// by a behaviour active as the scene loads. Say so only where that happens whenever the
/// scene starts or under a condition shownAtStartWhen can read; a condition only the running
/// game knows (a download's answer) counts as shown, erring on the side of preparing.
struct ShownAtStart {};
inline constexpr ShownAtStart shownAtStart{};
/// Shown at start only while `when` holds for the stored settings as they stand.
struct ShownAtStartWhen {
  bool (*when)(const SettingsStore&);
};
inline ShownAtStartWhen shownAtStartWhen(bool (*when)(const SettingsStore&)) { return {when}; }
template <class B>
struct NamesOperationOn {
  std::function<const Object*(const B&)> receiver;
  std::function<bool(const B&)> withArgument;  ///< empty: a message without argument
};
/// The field names an operation that is sent to the object in `receiver` (a field of B).
template <class B>
NamesOperationOn<B> operationOn(Ref<Object> B::*receiver) {
  return {[receiver](const B& b) -> const Object* { return (b.*receiver).get(); }, {}};
}
/// The field names an operation called on the object `receiver()` gives, with the argument
/// in `argument` when it holds one.
template <class B>
NamesOperationOn<B> operationOn(const Object* (B::*receiver)() const, OpArg B::*argument) {
  return {[receiver](const B& b) { return (b.*receiver)(); }, [argument](const B& b) { return (b.*argument).given(); }};
}
/// The file must give the field; a text given must not be empty. `hint` tells how to write
/// "none" where the kind allows it.
struct Required {
  const char* hint;
};
inline Required required(const char* hint) { return {hint}; }

/// One key of a table over `Host`: a component (FieldSpec), or a record inside one (an
/// animation clip).
template <class Host>
struct FieldOf {
  std::string name;
  FieldNames names;  ///< components only
  /// Editor fields take values from scene files and are copied with their object; internal
  /// fields (own state) are only shown in dumps and start at their defaults in copies.
  bool editable = true;
  /// Set: the key must be in the file (the hint tells how to give none; see Required).
  std::optional<std::string> required;
  std::function<void(Host&, const JNode&, LoadContext&)> load;
  std::function<json(const Host&)> dump;
  std::function<void(Host&, const Host&)> copy;
  std::function<void(Host&, const Remap&)> remap;  ///< may be empty (no references)
  /// Picture fields (a picture or a list of them): appends the pictures the field holds.
  /// Empty for other fields.
  std::function<void(const Host&, std::vector<const Sprite*>&)> pictures;
  /// Object fields shown at start (ShownAtStart): the object the field names, or nullptr
  /// when it names none or the settings say the behaviour will not show it. Empty for others.
  std::function<const Object*(const Host&, const SettingsStore&)> shownAtStart;
  /// Reference fields (Ref, RefList): gives the member the key as its label. Empty for others.
  std::function<void(Host&)> label;
};
using FieldSpec = FieldOf<Component>;

struct OperationSpec {
  std::string name;
  int arity = 0;
  std::function<void(Behaviour&, const OpArg&)> call;
};

/// A class-wide value as dumps show it (class_values.h).
struct ClassValueSpec {
  std::string name;  ///< "Loading.name"
  std::function<json(ClassValues&)> get;
};

/// How dumps write a class-wide value held in a member: as json writes it, a text that may
/// have no value as its field kind does (null for none).
template <class V>
json classValueJson(const V& v) {
  return json(v);
}
inline json classValueJson(const std::optional<std::string>& v) { return FieldTraits<std::optional<std::string>>::dump(v); }

/// A component type as scene files name it: a built-in ("Sprite") or a behaviour ("MoveThing").
struct ComponentType {
  std::string name;
  bool builtIn = false;
  /// A new component of this type at its defaults (a behaviour knows its type).
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldSpec> fields;
  std::vector<OperationSpec> ops;  ///< behaviours only
  /// A scene the code of this type switches to by a fixed name (the content must have it).
  struct FixedScene {
    std::string scene;
    /// The operation whose call switches there; "" when the type's own moments or timed
    /// calls do. A scene that nothing sends that operation in never switches there this way.
    std::string operation;
  };
  std::vector<FixedScene> fixedScenes;
  /// Class-wide values ("Loading.name") whose text the code of this type switches to.
  std::vector<std::string> valueScenes;
  /// The loader's last step for a component of this type, once its fields are set and it is
  /// on its object (may be empty).
  std::function<void(Component&, LoadContext&)> afterLoad;
  /// Own state that a copy takes over from its source (not loaded, not dumped).
  std::vector<std::function<void(Component&, const Component&)>> copiedState;
  const FieldSpec* field(const std::string& n) const;
  /// Labels the reference fields of `c`, a component of this type, with their keys (`make`
  /// does, so every component made from the table names its fields in diagnostics).
  void labelReferences(Component& c) const;
  const OperationSpec* op(const std::string& n) const;
};

/// The editable keys of a table, ", "-separated (for problems that list what a type takes).
template <class Host>
std::string editableKeys(const std::vector<FieldOf<Host>>& fields) {
  std::string list;
  for (const auto& f : fields)
    if (f.editable) list += (list.empty() ? "" : ", ") + f.name;
  return list;
}

/// The problem of a required field left out or given as an empty text: "a Control needs an
/// "operation" (<hint>)".
template <class Host>
[[noreturn]] void requiredMissing(const std::string& what, const FieldOf<Host>& f, int line) {
  const bool vowel = std::string("aeiou").find(f.name[0]) != std::string::npos;
  throw LoadError(line, "a " + what + " needs " + (vowel ? "an" : "a") + " \"" + f.name + "\" (" + *f.required + ")");
}

/// Sets `host`'s fields from the keys of the object `node` ("type" and "comment" aside).
/// `what` names the host in problems ("Sprite", "An animation clip"), `owner` whose own state
/// the internal fields are ("behaviour", "component"). A key the table does not have, an
/// internal field, a value of the wrong kind and a required key left out are LoadErrors.
template <class Host>
void loadFields(Host& host, const JNode& node, const std::vector<FieldOf<Host>>& fields, const std::string& what,
                const char* owner, LoadContext& c) {
  auto find = [&](const std::string& key) -> const FieldOf<Host>* {
    for (const auto& f : fields)
      if (f.name == key) return &f;
    return nullptr;
  };
  for (auto& [key, value] : node.members) {
    if (key == "type" || key == "comment") continue;
    const FieldOf<Host>* f = find(key);
    if (!f) {
      const std::string takes = editableKeys(fields);
      throw LoadError(value.line, what + " has no field \"" + key + "\"" +
                                      (takes.empty() ? std::string(" (it takes none)") : " (it takes " + takes + ")"));
    }
    if (!f->editable)
      throw LoadError(value.line, what + "." + key + " is not set in scene files (it is the " + owner + "'s own state)");
    if (f->required && value.isString() && value.text.empty()) requiredMissing(what, *f, value.line);
    f->load(host, value, c);
  }
  for (const auto& f : fields)
    if (f.required && !node.get(f.name)) requiredMissing(what, f, node.line);
}

/// Every field of `host` by its key (the keys scene files use).
template <class Host>
json dumpFields(const Host& host, const std::vector<FieldOf<Host>>& fields) {
  json j = json::object();
  for (const auto& f : fields) j[f.name] = f.dump(host);
  return j;
}

// ---- The table of one type -----------------------------------------------------------------

/// Builds the fields of a table over `Host` for the type `T` (a component type, or the record
/// type itself).
template <class Host, class T>
class FieldTable {
 public:
  explicit FieldTable(std::vector<FieldOf<Host>>& fields) : fields_(fields) {}

  /// An editor field: set from scene files, copied with its object, shown in dumps. `kinds`
  /// say what its text names (namesScene, operationOn, ...) or that the file must give it.
  template <class V, class... Kinds>
  void field(const char* name, V T::*member, const Kinds&... kinds) {
    FieldOf<Host>& f = add(name);
    f.load = [member](Host& h, const JNode& n, LoadContext& c) { FieldTraits<V>::load(self(h).*member, n, c); };
    f.dump = [member](const Host& h) { return FieldTraits<V>::dump(self(h).*member); };
    f.copy = [member](Host& dst, const Host& src) { self(dst).*member = self(src).*member; };
    if constexpr (HasRemap<V>::value)
      f.remap = [member](Host& h, const Remap& m) { FieldTraits<V>::remap(self(h).*member, m); };
    if constexpr (std::is_same_v<V, Sprite>) {
      f.pictures = [member](const Host& h, std::vector<const Sprite*>& out) { out.push_back(&(self(h).*member)); };
    } else if constexpr (std::is_same_v<V, std::vector<Sprite>>) {
      f.pictures = [member](const Host& h, std::vector<const Sprite*>& out) {
        for (const Sprite& p : self(h).*member) out.push_back(&p);
      };
    }
    labelled(f, name, member);
    (kind(f, member, kinds), ...);
  }

  /// Two numbers written [a, b], kept in two members.
  void pair(const char* name, float T::*first, float T::*second) {
    FieldOf<Host>& f = add(name);
    f.load = [first, second](Host& h, const JNode& n, LoadContext&) {
      if (!n.isArray() || n.items.size() != 2) fieldTypeError(n, "[a, b]");
      self(h).*first = numberOf(n.items[0]);
      self(h).*second = numberOf(n.items[1]);
    };
    f.dump = [first, second](const Host& h) { return json::array({self(h).*first, self(h).*second}); };
    f.copy = [first, second](Host& dst, const Host& src) {
      self(dst).*first = self(src).*first;
      self(dst).*second = self(src).*second;
    };
  }

  /// A value written as one of a few names. A value without a name is dumped as its number.
  template <class V>
  void choice(const char* name, V T::*member, std::vector<std::pair<const char*, V>> names) {
    FieldOf<Host>& f = add(name);
    std::string allowed;
    for (std::size_t i = 0; i < names.size(); ++i)
      allowed += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + "\"" + names[i].first + "\"";
    f.load = [member, names, key = std::string(name), allowed](Host& h, const JNode& n, LoadContext&) {
      for (const auto& [text, value] : names)
        if (n.isString() && n.text == text) {
          self(h).*member = value;
          return;
        }
      throw LoadError(n.line, key + " must be " + allowed);
    };
    f.dump = [member, names](const Host& h) {
      for (const auto& [text, value] : names)
        if (self(h).*member == value) return json(text);
      return json(static_cast<int>(self(h).*member));
    };
    f.copy = [member](Host& dst, const Host& src) { self(dst).*member = self(src).*member; };
  }

  /// An internal field: shown in dumps, never set from a file, not copied.
  template <class V>
  void state(const char* name, V T::*member) {
    state(name, [member](const T& t) { return FieldTraits<V>::dump(t.*member); });
    labelled(fields_.back(), name, member);
  }
  /// An internal value the dump shows as `get` gives it.
  template <class Get>
  void state(const char* name, Get get) {
    FieldOf<Host>& f = add(name);
    f.editable = false;
    f.dump = [get](const Host& h) { return json(get(self(h))); };
  }

 protected:
  static T& self(Host& h) { return static_cast<T&>(h); }
  static const T& self(const Host& h) { return static_cast<const T&>(h); }

  std::vector<FieldOf<Host>>& fields_;

 private:
  FieldOf<Host>& add(const char* name) {
    FieldOf<Host> f;
    f.name = name;
    fields_.push_back(std::move(f));
    return fields_.back();
  }

  /// A reference member is labelled with its key (`name` has static storage: a literal).
  template <class V>
  static void labelled(FieldOf<Host>& f, const char* name, V T::*member) {
    if constexpr (isReference<V>) f.label = [member, name](Host& h) { (self(h).*member).labelField(name); };
  }

  template <class V>
  static void kind(FieldOf<Host>& f, V T::*, NamesScene) {
    f.names.kind = FieldNames::Kind::Scene;
  }
  template <class V>
  static void kind(FieldOf<Host>& f, V T::*, NamesSceneThrough<T> through) {
    f.names.kind = FieldNames::Kind::Scene;
    f.names.throughScene = through.scene;
    if (through.when)
      f.names.through = [flag = through.when](const Component& c) { return static_cast<const T&>(c).*flag; };
  }
  template <class V>
  static void kind(FieldOf<Host>& f, V T::*, const NamesOperationOn<T>& to) {
    f.names.kind = FieldNames::Kind::Operation;
    f.names.receiver = [r = to.receiver](const Component& c) { return r(static_cast<const T&>(c)); };
    if (to.withArgument)
      f.names.withArgument = [a = to.withArgument](const Component& c) { return a(static_cast<const T&>(c)); };
  }
  static void kind(FieldOf<Host>& f, Ref<Object> T::*member, ShownAtStart) {
    f.shownAtStart = [member](const Host& h, const SettingsStore&) -> const Object* { return (self(h).*member).get(); };
  }
  static void kind(FieldOf<Host>& f, Ref<Object> T::*member, ShownAtStartWhen shown) {
    f.shownAtStart = [member, when = shown.when](const Host& h, const SettingsStore& settings) -> const Object* {
      return when(settings) ? (self(h).*member).get() : nullptr;
    };
  }
  template <class V>
  static void kind(FieldOf<Host>& f, V T::*, Required r) {
    f.required = r.hint;
  }
};

/// The registration table of one component type.
template <class B>
class Describe : public FieldTable<Component, B> {
 public:
  /// `registry`: where class-wide values go (behaviours; built-ins have none).
  Describe(ComponentType& type, Registry* registry) : FieldTable<Component, B>(type.fields), type_(type), registry_(registry) {}

  /// A scene the type's code switches to by a fixed name: by its own moments, or only when
  /// `operation` is called (by a message, a control or other code).
  void switchesTo(const char* scene, const char* operation = "") { type_.fixedScenes.push_back({scene, operation}); }
  /// The type's code switches to the scene that the class-wide value `classValue` (its full
  /// name, "Loading.name") holds at the time.
  void switchesToValueOf(const char* classValue) { type_.valueScenes.emplace_back(classValue); }

  void op(const char* name, void (B::*fn)()) {
    type_.ops.push_back({name, 0, [fn](Behaviour& b, const OpArg&) { (static_cast<B&>(b).*fn)(); }});
  }
  void op(const char* name, void (B::*fn)(int)) {
    type_.ops.push_back({name, 1, [fn](Behaviour& b, const OpArg& a) {
                           (static_cast<B&>(b).*fn)(a.kind == OpArg::Kind::Float ? int(a.f) : a.i);
                         }});
  }
  void op(const char* name, void (B::*fn)(float)) {
    type_.ops.push_back({name, 1, [fn](Behaviour& b, const OpArg& a) {
                           (static_cast<B&>(b).*fn)(a.kind == OpArg::Kind::Int ? float(a.i) : a.f);
                         }});
  }
  void op(const char* name, void (B::*fn)(std::string)) {
    type_.ops.push_back({name, 1, [fn](Behaviour& b, const OpArg& a) { (static_cast<B&>(b).*fn)(a.s); }});
  }

  /// A class-wide value (class_values.h) shown in dumps as "<Type>.<name>": a member of the
  /// struct that holds it (B's ClassWide, or the struct of values that B's code shares with
  /// others, such as the loading screen's target) ...
  template <class S, class V>
  void classValue(const char* name, V S::*member);
  /// ... or what `show` gives for B's ClassWide (json show(const B::ClassWide&)).
  template <class Show>
  void classValue(const char* name, Show show);

  /// The loader's last step for a component of this type (see ComponentType::afterLoad).
  void afterLoad(void (*step)(B&, LoadContext&)) {
    type_.afterLoad = [step](Component& c, LoadContext& ctx) { step(static_cast<B&>(c), ctx); };
  }
  /// Own state that a copy takes over from its source (see ComponentType::copiedState).
  template <class V>
  void copiedState(V B::*member) {
    type_.copiedState.push_back([member](Component& dst, const Component& src) {
      static_cast<B&>(dst).*member = static_cast<const B&>(src).*member;
    });
  }

 private:
  ComponentType& type_;
  Registry* registry_;
};

/// The type of the built-in component class C, made from C::describe on first use.
template <class C>
const ComponentType& builtInType() {
  static const ComponentType type = [] {
    ComponentType t;
    t.name = C::kTypeName;
    t.builtIn = true;
    t.make = []() -> std::unique_ptr<Component> {
      auto c = std::make_unique<C>();
      builtInType<C>().labelReferences(*c);
      return c;
    };
    Describe<C> d(t, nullptr);
    C::describe(d);
    return t;
  }();
  return type;
}
/// Every built-in component type (component_fields.cpp).
const std::vector<const ComponentType*>& builtInTypes();

class Registry {
 public:
  template <class B>
  void add() {
    auto type = std::make_unique<ComponentType>();
    type->name = B::kTypeName;
    type->make = [t = type.get()]() -> std::unique_ptr<Component> {
      auto b = std::make_unique<B>();
      b->type_ = t;
      t->labelReferences(*b);
      return b;
    };
    Describe<B> d(*type, this);
    B::describe(d);
    types_.push_back(std::move(type));
  }
  /// A component type by the name scene files use: a built-in or a registered behaviour.
  const ComponentType* find(const std::string& name) const;
  /// The registered behaviours.
  const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }
  /// The class-wide values dumps show, each under its full name.
  const std::vector<ClassValueSpec>& classValues() const { return classValues_; }
  /// Declares a class-wide value of the struct S (class_values.h; for values no behaviour
  /// type owns) under its full name ("AppInAppGetter.LengthZoneB"): what `show` gives for it
  /// (json show(const S&)).
  template <class S, class Show>
  void addClassValue(std::string name, Show show) {
    classValues_.push_back({std::move(name), [show](ClassValues& values) { return json(show(values.of<S>())); }});
  }

 private:
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::vector<ClassValueSpec> classValues_;
};

template <class B>
template <class S, class V>
void Describe<B>::classValue(const char* name, V S::*member) {
  registry_->addClassValue<S>(std::string(B::kTypeName) + "." + name,
                              [member](const S& values) { return classValueJson(values.*member); });
}

template <class B>
template <class Show>
void Describe<B>::classValue(const char* name, Show show) {
  registry_->addClassValue<ClassWideOf_t<B>>(std::string(B::kTypeName) + "." + name, std::move(show));
}

}  // namespace engine
