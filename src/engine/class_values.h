#pragma once
// Class-wide values: what every behaviour of a type shares, whichever scene it is in (the
// loading screen's target, the run's ads, the promotion catalogue). The world owns one set of
// them and lives for the whole run, so they last across scenes; a new world (a test, a
// scratch world that builds a scene) starts them fresh.
//
// A type keeps its values in a struct, its nested `ClassWide` (or a plain struct of its own,
// for values no behaviour type owns), each value starting at its member's initial value:
//
//   class DialogQuit : public Behaviour {
//     struct ClassWide {
//       std::optional<std::string> myURL;  ///< the store link of the last tile shown
//     };
//   ...
//   world().classValues().of<DialogQuit>().myURL = link;
//
// and declares in its `describe` the ones dumps show ("DialogQuit.myURL"):
//
//   d.classValue("myURL", &DialogQuit::ClassWide::myURL);
//
// The frame thread alone reads and writes them.
#include <map>
#include <memory>
#include <typeindex>

namespace engine {

/// The struct of class-wide values of T: T::ClassWide when T has one, else T itself.
template <class T>
struct ClassWideOf {
  using type = T;
};
template <class T>
  requires requires { typename T::ClassWide; }
struct ClassWideOf<T> {
  using type = typename T::ClassWide;
};
template <class T>
using ClassWideOf_t = typename ClassWideOf<T>::type;

class ClassValues {
 public:
  /// T's class-wide values (ClassWideOf), made at their start values on first use.
  template <class T>
  ClassWideOf_t<T>& of() {
    using S = ClassWideOf_t<T>;
    std::unique_ptr<Held>& slot = held_[std::type_index(typeid(S))];
    if (!slot) slot = std::make_unique<HeldAs<S>>();
    return static_cast<HeldAs<S>&>(*slot).value;
  }

 private:
  struct Held {
    virtual ~Held() = default;
  };
  template <class S>
  struct HeldAs : Held {
    S value{};
  };
  std::map<std::type_index, std::unique_ptr<Held>> held_;
};

}  // namespace engine
