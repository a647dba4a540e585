#pragma once
// Safe references. Every reference a behaviour holds (object, component, template, asset) can
// be empty or point at something that has been removed. Using such a reference throws
// MissingReference; the world catches it around every moment, timed call, message and download
// continuation, writes one diagnostic line naming the behaviour, the object and the field, and
// the game goes on. Steps already done stay done.
//
// A target owns an Anchor; references share it. Removal clears the anchor, so every reference
// to the target becomes empty at once (like Box2D ids with a generation, without a table).
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class Component;

/// Thrown by a reference that is used while empty. `what()` names the field.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(std::string field)
      : std::runtime_error("missing reference \"" + field + "\""), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

/// Shared between a target and the references to it; `ptr` is cleared on removal.
struct Anchor {
  void* ptr = nullptr;  // Object* for objects, Component* for components
};

namespace detail {
template <class T>
T* fromAnchor(void* p) {
  if constexpr (std::is_same_v<T, Object>) {
    return static_cast<Object*>(p);
  } else {
    return static_cast<T*>(static_cast<Component*>(p));
  }
}
}  // namespace detail

/// A reference to an Object or a Component (T), labelled with what it names in diagnostics:
/// a field's reference is declared without a label (`Ref<Animator> animators;`) and the
/// registry labels it with the field's key as the component is made; a reference found at
/// run time is labelled by the lookup (`world().find("Canvas")` by the name). Copying or
/// assigning a Ref copies the target only: a field keeps its own label.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(const char* label) : label_(label) {}
  Ref(std::shared_ptr<Anchor> anchor, const char* label) : anchor_(std::move(anchor)), label_(label) {}
  Ref(const Ref& other) : anchor_(other.anchor_), label_(other.label_) {}
  Ref& operator=(const Ref& other) {
    anchor_ = other.anchor_;
    return *this;
  }
  /// Assigning from another type of reference (e.g. a component found by lookup).
  template <class U>
  Ref& operator=(const Ref<U>& other) {
    static_assert(std::is_base_of_v<T, U> || std::is_same_v<T, U>);
    anchor_ = other.anchor();
    return *this;
  }

  /// The target, or nullptr when empty or removed.
  T* get() const { return anchor_ && anchor_->ptr ? detail::fromAnchor<T>(anchor_->ptr) : nullptr; }
  /// The target; throws MissingReference when empty or removed.
  T& operator*() const { return require(); }
  T* operator->() const { return &require(); }
  T& require() const {
    T* t = get();
    if (!t) throw MissingReference(label_ ? label_ : "reference");
    return *t;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool is(const T* target) const { return target && get() == target; }

  void reset() { anchor_.reset(); }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  const char* label() const { return label_ ? label_ : "reference"; }
  /// Labels a field's reference with its key (the registry does, see above), unless it was
  /// declared with a label of its own. `key` has static storage.
  void labelField(const char* key) {
    if (!label_) label_ = key;
  }

 private:
  std::shared_ptr<Anchor> anchor_;
  const char* label_ = nullptr;  // static storage (a field name or a literal)
};

/// A list of references: `at(i)` throws MissingReference for an index outside the list
/// and for an empty entry, naming "field[i]" (labelled as a Ref is).
template <class T>
class RefList {
 public:
  RefList() = default;
  explicit RefList(const char* label) : label_(label) {}
  RefList(const RefList& o) : items_(o.items_), label_(o.label_) {}
  RefList& operator=(const RefList& o) {
    items_ = o.items_;
    return *this;
  }
  T& at(std::size_t i) const {
    if (i >= items_.size() || !items_[i]) throw MissingReference(std::string(label()) + "[" + std::to_string(i) + "]");
    return *items_[i].get();
  }
  T& operator[](std::size_t i) const { return at(i); }
  std::size_t size() const { return items_.size(); }
  std::vector<Ref<T>>& items() { return items_; }
  const std::vector<Ref<T>>& items() const { return items_; }
  const char* label() const { return label_ ? label_ : "list"; }
  void labelField(const char* key) {
    if (!label_) label_ = key;
  }

 private:
  std::vector<Ref<T>> items_;
  const char* label_ = nullptr;  // static storage
};

/// Ref and RefList: the member types a field's key labels.
template <class V>
inline constexpr bool isReference = false;
template <class T>
inline constexpr bool isReference<Ref<T>> = true;
template <class T>
inline constexpr bool isReference<RefList<T>> = true;

}  // namespace engine
