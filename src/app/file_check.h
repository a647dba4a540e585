#pragma once
// The content check's file rules: every prefab file is used by some scene or listed among the
// development prefabs of content/project.json ("developmentPrefabs"), and every content file
// the code names exists.
#include <set>
#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/scene_loader.h"

namespace app {

class FileCheck {
 public:
  /// `codeFiles`: content paths the game's code names ("art/ads/test-banner.png").
  FileCheck(const engine::Content& content, std::vector<std::string> codeFiles);
  /// Notes the prefabs one scene used.
  void inspect(const engine::BuiltScene& scene);
  /// Missing files the code names, each "file: what is wrong".
  std::vector<std::string> problems() const;
  /// Prefab files no scene uses and no list names, each "file:1: what is wrong".
  std::vector<std::string> unusedPrefabs() const;

 private:
  std::string key(const std::string& relative) const;

  const engine::Content& content_;
  std::vector<std::string> codeFiles_;
  std::set<std::string> used_;
  std::vector<std::string> listProblems_;
};

}  // namespace app
