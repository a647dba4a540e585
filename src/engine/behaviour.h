#pragma once
// Behaviours: the game's code, attached to scene objects and called at the world's moments.
// A behaviour class declares itself with LD_BEHAVIOUR(ClassName) and lists its editor fields
// and named operations in `static void describe(engine::Describe<ClassName>&)`.
#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/refs.h"

namespace engine {

template <class B>
class Describe;
struct DownloadResult;

class Behaviour : public Component {
 public:
  bool isBehaviour() const override { return true; }
  const ComponentType* type() const override { return type_; }

 protected:
  /// The behaviour's own scene object.
  Object& self() const { return object(); }

  /// Runs `fn` once after `seconds` of game time. `name` names the call in diagnostics.
  void after(float seconds, const char* name, std::function<void()> fn);
  /// Runs `fn` every `period` seconds of game time, the first time after `first`.
  void every(float first, float period, const char* name, std::function<void()> fn);
  /// Cancels every pending timed call of this behaviour.
  void cancelTimedCalls();

  /// Downloads; the continuation runs on the frame thread and is dropped with this behaviour.
  void downloadText(const std::string& url, const char* step, std::function<void(const DownloadResult&)> done);
  void downloadImage(const std::string& url, const char* step, std::function<void(const DownloadResult&)> done);

 private:
  friend class Registry;
  const ComponentType* type_ = nullptr;
};

}  // namespace engine

/// Declares the type name of a behaviour class and its registration table.
#define LD_BEHAVIOUR(Class)                                              \
 public:                                                                 \
  static constexpr const char* kTypeName = #Class;                       \
  const char* typeName() const override { return kTypeName; }            \
  static void describe(::engine::Describe<Class>& d);                    \
                                                                         \
 private:
