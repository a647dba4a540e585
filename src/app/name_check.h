#pragma once
// The content check's name rules: every scene a field, the code or the project names exists,
// and every operation that a control or a message sends has a receiver that takes it.
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/registry.h"
#include "engine/scene_loader.h"

namespace app {

class NameCheck {
 public:
  NameCheck(const engine::Content& content, const engine::Registry& registry);
  /// Looks at one scene as the check built it.
  void inspect(const engine::BuiltScene& scene);
  /// Every problem found, each "file:line: what is wrong", in the order met.
  std::vector<std::string> problems() const;

 private:
  void checkScene(const engine::NameUse& use, const std::string& value);
  void checkOperation(const engine::NameUse& use, const std::string& sender, const std::string& operation,
                      const engine::Object* receiver, bool message);
  bool hasScene(const std::string& name) const;
  void report(std::string problem);

  const engine::Content& content_;
  const engine::Registry& registry_;
  std::vector<std::string> scenes_;
  std::vector<std::string> problems_;
};

}  // namespace app
