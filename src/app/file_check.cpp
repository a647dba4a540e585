/*
 * Checks files against their uses: pictures the code needs, SVG files with a style sheet, and
 * prefabs that no scene places. The constructor seeds the set of used prefabs from the project's
 * development list, and inspect adds those of each built scene. The unused prefabs are what
 * remains when the folder is compared with that set, so strictProblems gives a true answer only
 * after all scenes were inspected. problems does not depend on inspect.
 */
#include "app/file_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/json_lite.h"

namespace app {
namespace fs = std::filesystem;

FileCheck::FileCheck(const engine::Content& content, std::vector<std::string> codeFiles)
    : content_(content), codeFiles_(std::move(codeFiles)) {
  // Development prefabs (for tests and demos) count as used; a listed file must exist.
  auto text = content_.read("project.json");
  engine::JNode root;
  engine::JsonError err;
  if (!text || !engine::parseJson(*text, root, err)) return;  // the content itself reports it
  const engine::JNode* list = root.get("developmentPrefabs");
  if (!list) return;
  // Messages start with the path and line number, "file:line:", so the place can be found
  // directly.
  const std::string project = content_.pathOf("project.json") + ":";
  if (!list->isArray()) {
    listProblems_.push_back(project + std::to_string(list->line) + ": \"developmentPrefabs\" must be a list of prefab paths");
    return;
  }
  // A good entry goes into the used set and a bad one into the problems, so one wrong path does
  // not stop the rest of the list from counting.
  for (const engine::JNode& n : list->items) {
    if (!n.isString() || !content_.exists(n.text))
      listProblems_.push_back(project + std::to_string(n.line) + ": no prefab " +
                              (n.isString() ? "\"" + n.text + "\"" : std::string("path")) + " in the content");
    else
      used_.insert(key(n.text));
  }
}

std::string FileCheck::key(const std::string& relative) const {
  // Both sides of the comparison go through this, so different spellings of one path match:
  // "prefabs/./a.json" and "prefabs/x/../a.json" both become "prefabs/a.json".
  return fs::path(relative).lexically_normal().generic_string();
}

void FileCheck::inspect(const engine::BuiltScene& scene) {
  for (const std::string& p : scene.prefabs) used_.insert(key(p));
}

std::vector<std::string> FileCheck::problems() const {
  std::vector<std::string> out;
  for (const std::string& f : codeFiles_)
    if (!content_.exists(f)) out.push_back(content_.pathOf(f) + ": missing; the game's code draws it");
  std::vector<fs::path> pictures;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(content_.pathOf("art"), ec))
    if (e.path().extension() == ".svg") pictures.push_back(e.path());
  // The order in which a folder is walked is unspecified; sorting gives the same report on each
  // machine.
  std::sort(pictures.begin(), pictures.end());
  for (const fs::path& p : pictures) {
    std::ifstream in(p, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("<style");
    if (at == std::string::npos) continue;
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    out.push_back(content_.pathOf(fs::relative(p, content_.dir(), ec).generic_string()) + ":" +
                  std::to_string(line) +
                  ": a <style> sheet, which the SVG rasteriser reads past the end of; give strokes and fills "
                  "as attributes");
  }
  return out;
}

std::vector<std::string> FileCheck::strictProblems() const {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(content_.pathOf("prefabs"), ec))
    if (e.path().extension() == ".json")
      files.push_back(fs::relative(e.path(), content_.dir(), ec).generic_string());
  std::sort(files.begin(), files.end());
  // Starts with the faults found in the development list, so these too fail only a strict check.
  std::vector<std::string> out = listProblems_;
  for (const std::string& f : files)
    if (!used_.count(key(f)))
      out.push_back(content_.pathOf(f) +
                    ":1: no scene uses this prefab (use it in a scene, or list it in project.json's "
                    "\"developmentPrefabs\")");
  return out;
}

}  // namespace app
