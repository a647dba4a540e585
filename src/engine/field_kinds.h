#pragma once
// Field kinds: how a value of each member type is read from a scene file and written to a
// dump (FieldTraits<V>::load and ::dump; ::remap for references that a copy points into
// itself). A component's table (registry.h) picks the kind from the member's type; a member
// of a type without a kind does not compile. Every problem is a LoadError at the value's line.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets.h"
#include "engine/json_lite.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/refs.h"

namespace engine {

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
  /// A seed for a component's random numbers, drawn from the world's id sequence: different
  /// for each component, the same each time the same scenes load in the same order.
  virtual std::uint32_t seed() = 0;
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
  bool given() const { return kind != Kind::None; }
};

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
/// [x, y].
template <>
struct FieldTraits<Vec2> {
  static void load(Vec2& v, const JNode& n, LoadContext&);
  static json dump(const Vec2& v) { return json::array({v.x, v.y}); }
};
/// [r, g, b] or [r, g, b, a], each from 0 to 1 (alpha 1 when left out).
template <>
struct FieldTraits<Color> {
  static void load(Color& v, const JNode& n, LoadContext&);
  static json dump(const Color& v) { return json::array({v.r, v.g, v.b, v.a}); }
};
/// An operation's argument: a number or a text (kept as OpArg::fromText reads its text), or
/// null for none.
template <>
struct FieldTraits<OpArg> {
  static void load(OpArg& v, const JNode& n, LoadContext& c);
  static json dump(const OpArg& v);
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
    if (!n.isArray()) fieldTypeError(n, std::is_same_v<E, Sprite> ? "a list of pictures" : "a list");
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

}  // namespace engine
