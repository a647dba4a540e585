#pragma once
// The behaviour registry. Each behaviour type registers, in one static `describe` function
// beside its class: its editor fields (name -> member, typed), its named operations and its
// class-wide values. The scene loader, the copier, the dump and the tools all use that one
// table, so a field's key is written once.
//
//   void MoveThing::describe(Describe<MoveThing>& d) {
//     d.field("comeBack", &MoveThing::comeBack);
//     d.op("changeState0", &PowerOn::changeState0);
//     d.classValue("nextLevelname", [] { return json(GameManager::nextLevelname); });
//   }
//
// A text field that names something the content check must find says so with a kind:
//     d.field("nameLever", &nextScene::nameLever, namesScene);            // a scene
//     d.field("MessageCallback", &TweenPress2::MessageCallback,
//             operationOn(&TweenPress2::OJCallback));                    // an operation there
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
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/json_lite.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/refs.h"

namespace engine {

class SettingsStore;
using json = nlohmann::json;

/// A content problem at a line of the file being loaded.
class LoadError : public std::runtime_error {
 public:
  LoadError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
  int line;
};

/// What field loaders may ask of the scene loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Runs `resolve` once every object of the file exists (references may point forward).
  virtual void defer(std::function<void()> resolve) = 0;
  /// An object by path ("Machine/Opening"; "~/Child" is relative to the enclosing template
  /// or prefab). Throws LoadError when there is none.
  virtual Object& objectAt(const std::string& path, int line) = 0;
  /// A template by name ("@Shirt" without the "@").
  virtual Object& templateNamed(const std::string& name, int line) = 0;
  virtual Sprite sprite(const JNode& node) = 0;
  virtual Clip clip(const JNode& node) = 0;
  /// A text value: a JSON text, or {"setting": "key"} for a deployment setting.
  virtual std::string text(const JNode& node) = 0;
};

/// Maps an anchor of the copied hierarchy to the anchor of its copy (others unchanged).
using Remap = std::function<std::shared_ptr<Anchor>(const std::shared_ptr<Anchor>&)>;

/// An argument given to a named operation (by an interface control).
struct OpArg {
  enum class Kind { None, Int, Float, Text } kind = Kind::None;
  int i = 0;
  float f = 0;
  std::string s;
  static OpArg fromText(const std::string& text);  ///< "3" -> Int, "0.5" -> Float, else Text
};

/// What an editor field's text names, so that the content check can resolve it: a scene of
/// the content, or an operation sent as a message to the object another field holds.
struct FieldNames {
  enum class Kind { Nothing, Scene, Operation } kind = Kind::Nothing;
  /// Operation: the receiving object (nullptr when the field holding it is empty).
  std::function<const Object*(const Behaviour&)> receiver;
  /// Scene: "" when the behaviour switches to the named scene itself; else the scene it
  /// switches to instead, which moves on to the named one (the loading screen), whenever
  /// `through` holds for the behaviour (always when it is empty).
  std::string throughScene;
  std::function<bool(const Behaviour&)> through;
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
  Ref<Object> B::*receiver;
};
/// The field names an operation that is sent to the object in `receiver` (a field of B).
template <class B>
NamesOperationOn<B> operationOn(Ref<Object> B::*receiver) {
  return {receiver};
}

struct FieldSpec {
  std::string name;
  FieldNames names;
  /// Editor fields take values from scene files and are copied with their object; internal
  /// fields (private state) are only shown in dumps and start at their defaults in copies.
  bool editable = true;
  std::function<void(Behaviour&, const JNode&, LoadContext&)> load;
  std::function<json(const Behaviour&)> dump;
  std::function<void(Behaviour&, const Behaviour&)> copy;
  std::function<void(Behaviour&, const Remap&)> remap;  ///< may be empty (no references)
  /// Picture fields (a picture or a list of them): appends the pictures the field holds.
  /// Empty for other fields.
  std::function<void(const Behaviour&, std::vector<const Sprite*>&)> pictures;
  /// Object fields shown at start (ShownAtStart): the object the field names, or nullptr
  /// when it names none or the settings say the behaviour will not show it. Empty for others.
  std::function<const Object*(const Behaviour&, const SettingsStore&)> shownAtStart;
};

struct OperationSpec {
  std::string name;
  int arity = 0;
  std::function<void(Behaviour&, const OpArg&)> call;
};

struct ClassValueSpec {
  std::string name;  ///< "Loading.name"
  std::function<json()> get;
  std::function<void()> reset;  ///< back to the process-start value (tests start fresh)
};

struct BehaviourType {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> make;
  std::vector<FieldSpec> fields;
  std::vector<OperationSpec> ops;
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
  const FieldSpec* field(const std::string& n) const;
  const OperationSpec* op(const std::string& n) const;
};

// ---- Field kinds ----------------------------------------------------------------------------

std::string objectPathOf(const Object* o);
json dumpSprite(const Sprite& s);

template <class V, class Enable = void>
struct FieldTraits;  // specialised below; a member of another type does not compile

[[noreturn]] void fieldTypeError(const JNode& n, const char* wanted);
float numberOf(const JNode& n);

template <>
struct FieldTraits<bool> {
  static void load(bool& v, const JNode& n, LoadContext&) {
    if (!n.isBool()) fieldTypeError(n, "true or false");
    v = n.boolean;
  }
  static json dump(const bool& v) { return v; }
};
template <>
struct FieldTraits<int> {
  static void load(int& v, const JNode& n, LoadContext&);
  static json dump(const int& v) { return v; }
};
template <>
struct FieldTraits<float> {
  static void load(float& v, const JNode& n, LoadContext&) { v = numberOf(n); }
  static json dump(const float& v) { return v; }
};
template <>
struct FieldTraits<std::string> {
  static void load(std::string& v, const JNode& n, LoadContext& c) { v = c.text(n); }
  static json dump(const std::string& v) { return v; }
};
/// A text that may have no value (null in files and dumps); an empty text is a value.
template <>
struct FieldTraits<std::optional<std::string>> {
  static void load(std::optional<std::string>& v, const JNode& n, LoadContext& c) {
    if (n.isNull())
      v.reset();
    else
      v = c.text(n);
  }
  static json dump(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
};
template <>
struct FieldTraits<Vec3> {
  static void load(Vec3& v, const JNode& n, LoadContext&);
  static json dump(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void load(E& v, const JNode& n, LoadContext& c) {
    int i = 0;
    FieldTraits<int>::load(i, n, c);
    v = static_cast<E>(i);
  }
  static json dump(const E& v) { return static_cast<int>(v); }
};
template <>
struct FieldTraits<Sprite> {
  static void load(Sprite& v, const JNode& n, LoadContext& c) { v = c.sprite(n); }
  static json dump(const Sprite& v) { return dumpSprite(v); }
};
template <>
struct FieldTraits<Clip> {
  static void load(Clip& v, const JNode& n, LoadContext& c) { v = c.clip(n); }
  static json dump(const Clip& v) { return v.empty() ? json(nullptr) : json(v.path); }
};
template <>
struct FieldTraits<Template> {
  static void load(Template& v, const JNode& n, LoadContext& c);
  static json dump(const Template& v);
  static void remap(Template&, const Remap&) {}
};
template <>
struct FieldTraits<Ref<Object>> {
  static void load(Ref<Object>& v, const JNode& n, LoadContext& c);
  static json dump(const Ref<Object>& v) { return v ? json(objectPathOf(v.get())) : json(nullptr); }
  static void remap(Ref<Object>& v, const Remap& m) {
    if (v.anchor()) v = Ref<Object>(m(v.anchor()), v.label());
  }
};

/// Resolves "path" or "path:Type" to a component that `accepts` takes.
Component* componentFor(const std::string& spec, int line, LoadContext& c,
                        const std::function<bool(Component*)>& accepts, const char* wanted);

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void load(Ref<T>& v, const JNode& n, LoadContext& c) {
    if (n.isNull()) {
      v.reset();
      return;
    }
    if (!n.isString()) fieldTypeError(n, "a \"Path:Type\" text");
    std::string spec = n.text;
    int line = n.line;
    Ref<T>* target = &v;
    c.defer([target, spec, line, &c] {
      Component* comp = componentFor(spec, line, c, [](Component* k) { return dynamic_cast<T*>(k) != nullptr; },
                                     T::kTypeName);
      *target = Ref<T>(comp->anchor(), target->label());
    });
  }
  static json dump(const Ref<T>& v) {
    if (!v) return nullptr;
    return objectPathOf(&v.get()->object()) + ":" + v.get()->typeName();
  }
  static void remap(Ref<T>& v, const Remap& m) {
    if (v.anchor()) v = Ref<T>(m(v.anchor()), v.label());
  }
};

template <class T>
struct FieldTraits<RefList<T>> {
  static void load(RefList<T>& v, const JNode& n, LoadContext& c) {
    if (!n.isArray()) fieldTypeError(n, "a list");
    v.items().clear();
    v.items().resize(n.items.size(), Ref<T>(v.label()));
    for (std::size_t i = 0; i < n.items.size(); ++i) FieldTraits<Ref<T>>::load(v.items()[i], n.items[i], c);
  }
  static json dump(const RefList<T>& v) {
    json a = json::array();
    for (auto& r : v.items()) a.push_back(FieldTraits<Ref<T>>::dump(r));
    return a;
  }
  static void remap(RefList<T>& v, const Remap& m) {
    for (auto& r : v.items()) FieldTraits<Ref<T>>::remap(r, m);
  }
};

template <class E>
struct FieldTraits<std::vector<E>, std::enable_if_t<!std::is_same_v<E, bool>>> {
  static void load(std::vector<E>& v, const JNode& n, LoadContext& c) {
    if (!n.isArray()) fieldTypeError(n, "a list");
    v.clear();
    v.resize(n.items.size());
    for (std::size_t i = 0; i < n.items.size(); ++i) FieldTraits<E>::load(v[i], n.items[i], c);
  }
  static json dump(const std::vector<E>& v) {
    json a = json::array();
    for (auto& e : v) a.push_back(FieldTraits<E>::dump(e));
    return a;
  }
};

template <class V, class = void>
struct HasRemap : std::false_type {};
template <class V>
struct HasRemap<V, std::void_t<decltype(FieldTraits<V>::remap(std::declval<V&>(), std::declval<const Remap&>()))>>
    : std::true_type {};

// ---- Describe: the registration table of one behaviour type --------------------------------

class Registry;

template <class B>
class Describe {
 public:
  Describe(BehaviourType& type, Registry& registry) : type_(type), registry_(registry) {}

  /// An internal field: shown in dumps, never set from a file, not copied.
  template <class V>
  void state(const char* name, V B::*member) {
    FieldSpec f;
    f.name = name;
    f.editable = false;
    f.dump = [member](const Behaviour& b) { return FieldTraits<V>::dump(static_cast<const B&>(b).*member); };
    type_.fields.push_back(std::move(f));
  }

  /// An editor field: set from scene files, copied with its object, shown in dumps.
  template <class V>
  void field(const char* name, V B::*member) {
    FieldSpec f;
    f.name = name;
    f.load = [member](Behaviour& b, const JNode& n, LoadContext& c) {
      FieldTraits<V>::load(static_cast<B&>(b).*member, n, c);
    };
    f.dump = [member](const Behaviour& b) { return FieldTraits<V>::dump(static_cast<const B&>(b).*member); };
    f.copy = [member](Behaviour& dst, const Behaviour& src) {
      static_cast<B&>(dst).*member = static_cast<const B&>(src).*member;
    };
    if constexpr (HasRemap<V>::value) {
      f.remap = [member](Behaviour& b, const Remap& m) { FieldTraits<V>::remap(static_cast<B&>(b).*member, m); };
    }
    if constexpr (std::is_same_v<V, Sprite>) {
      f.pictures = [member](const Behaviour& b, std::vector<const Sprite*>& out) {
        out.push_back(&(static_cast<const B&>(b).*member));
      };
    } else if constexpr (std::is_same_v<V, std::vector<Sprite>>) {
      f.pictures = [member](const Behaviour& b, std::vector<const Sprite*>& out) {
        for (const Sprite& p : static_cast<const B&>(b).*member) out.push_back(&p);
      };
    }
    type_.fields.push_back(std::move(f));
  }
  /// An editor field whose text names a scene of the content.
  template <class V>
  void field(const char* name, V B::*member, NamesScene) {
    field(name, member);
    type_.fields.back().names.kind = FieldNames::Kind::Scene;
  }
  /// An editor field whose text names an operation sent to the object in another field.
  template <class V>
  void field(const char* name, V B::*member, NamesOperationOn<B> to) {
    field(name, member);
    FieldNames& n = type_.fields.back().names;
    n.kind = FieldNames::Kind::Operation;
    n.receiver = [r = to.receiver](const Behaviour& b) -> const Object* { return (static_cast<const B&>(b).*r).get(); };
  }
  /// An editor field whose text names a scene reached through another (see namesSceneThrough).
  template <class V>
  void field(const char* name, V B::*member, NamesSceneThrough<B> through) {
    field(name, member, namesScene);
    FieldNames& n = type_.fields.back().names;
    n.throughScene = through.scene;
    if (through.when)
      n.through = [flag = through.when](const Behaviour& b) { return static_cast<const B&>(b).*flag; };
  }
  /// An object field whose object the behaviour shows as the scene starts (see ShownAtStart).
  void field(const char* name, Ref<Object> B::*member, ShownAtStart) {
    field(name, member);
    type_.fields.back().shownAtStart = [member](const Behaviour& b, const SettingsStore&) -> const Object* {
      return (static_cast<const B&>(b).*member).get();
    };
  }
  /// The same, shown only while the condition holds for the stored settings.
  void field(const char* name, Ref<Object> B::*member, ShownAtStartWhen shown) {
    field(name, member);
    type_.fields.back().shownAtStart = [member, when = shown.when](const Behaviour& b,
                                                                   const SettingsStore& settings) -> const Object* {
      return when(settings) ? (static_cast<const B&>(b).*member).get() : nullptr;
    };
  }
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

  /// A class-wide value, shown in dumps as "<Type>.<name>"; `reset` restores its start value.
  void classValue(const char* name, std::function<json()> get, std::function<void()> reset = {});

 private:
  BehaviourType& type_;
  Registry& registry_;
};

class Registry {
 public:
  template <class B>
  void add() {
    auto type = std::make_unique<BehaviourType>();
    type->name = B::kTypeName;
    type->make = [] { return std::make_unique<B>(); };
    Describe<B> d(*type, *this);
    B::describe(d);
    types_.push_back(std::move(type));
  }
  const BehaviourType* find(const std::string& name) const;
  const std::vector<std::unique_ptr<BehaviourType>>& types() const { return types_; }
  const std::vector<ClassValueSpec>& classValues() const { return classValues_; }
  void addClassValue(ClassValueSpec spec) { classValues_.push_back(std::move(spec)); }
  /// Restores every class-wide value to its process-start value.
  void resetClassValues() const;

 private:
  std::vector<std::unique_ptr<BehaviourType>> types_;
  std::vector<ClassValueSpec> classValues_;
};

template <class B>
void Describe<B>::classValue(const char* name, std::function<json()> get, std::function<void()> reset) {
  registry_.addClassValue({std::string(B::kTypeName) + "." + name, std::move(get), std::move(reset)});
}

}  // namespace engine
