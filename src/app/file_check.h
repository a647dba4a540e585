#pragma once
// The content check's file rules: every prefab file is used by some scene or listed among the
// development prefabs of content/project.json ("developmentPrefabs"), and every content file
// the code names exists, and no SVG picture holds a style sheet.
#include <set>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/scene_loader.h"

namespace app {

class FileCheck {
 public:
  /// `codeFiles`: content paths the game's code names ("art/ads/test-banner.png").
  FileCheck(const engine::Content& content, std::vector<std::string> codeFiles);
  /// Notes the prefabs one scene used.
  void inspect(const engine::BuiltScene& scene);
  /// Missing files the code names, each "file: what is wrong", and SVG pictures with a
  /// `<style>` sheet, each "file:line: what is wrong": SDL_image's SVG rasteriser reads past
  /// the end of a style sheet's text (found by the sanitizer), so strokes and fills must be
  /// attributes.
  std::vector<std::string> problems() const;
  /// For the strict check, each "file:line: what is wrong": prefab files no scene uses and no
  /// list names, and listed development prefabs that are missing (an installed game ships
  /// without them, so only the strict check of the source tree fails on a stale entry).
  std::vector<std::string> strictProblems() const;

 private:
  std::string key(const std::string& relative) const;

  const engine::Content& content_;
  std::vector<std::string> codeFiles_;
  std::set<std::string> used_;
  std::vector<std::string> listProblems_;
};

}  // namespace app
