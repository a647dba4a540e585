#pragma once
// The game's content folder: scenes, art, sounds, replays and the project's settings
// (draw-layer stacking order, the layers that cover the screen texts, the first scene) from
// content/project.json.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json_lite.h"
#include "engine/math.h"

namespace engine {

class Content {
 public:
  /// Reads content/project.json (layers, first scene). Throws std::runtime_error with a
  /// "file:line: problem" message when it is malformed or its first scene would be read from
  /// outside the content folder.
  explicit Content(std::string dir);

  const std::string& dir() const { return dir_; }
  std::string pathOf(const std::string& relative) const { return dir_ + "/" + relative; }
  /// A regular file of the content (never one outside the folder: see leavesFolder), or one
  /// on its way (setOnItsWay).
  bool exists(const std::string& relative) const;
  /// Where content files arrive while the game runs (a page's sounds come after its first
  /// frame): `onItsWay(path)` tells whether the file at `path` (pathOf) is coming, so that a
  /// scene naming it loads, and whoever reads it waits for it (MixerAudio::setFilesComing).
  void setOnItsWay(std::function<bool(const std::string& path)> onItsWay) { onItsWay_ = std::move(onItsWay); }

  /// Whether a content path climbs out of the content folder: read below the folder, it has
  /// more ".." parts than folders to climb ("../x", "art/../../x"). "art/../scenes/x" stays
  /// inside; so does "/x", which names dir() + "//x".
  static bool leavesFolder(const std::string& relative);

  const std::string& firstScene() const { return firstScene_; }
  /// The stacking index of a layer name (unknown names sort as "Default").
  int layerIndex(const std::string& layer) const;
  const std::vector<std::string>& layers() const { return layers_; }
  /// Every scene name found under scenes/ (file names without ".json").
  std::vector<std::string> sceneNames() const;
  std::string sceneFile(const std::string& scene) const { return pathOf("scenes/" + scene + ".json"); }

  /// The pixel size of a content image (SVG: its width/height; PNG/JPEG: its header).
  /// Cached (a file on its way only once it has come). nullopt when the file is missing or
  /// unreadable.
  std::optional<std::pair<int, int>> imageSize(const std::string& relative) const;

  /// Reads a whole file of the content; nullopt when missing (or outside the folder).
  std::optional<std::string> read(const std::string& relative) const;

 private:
  std::string dir_;
  std::string firstScene_ = "Start";
  std::vector<std::string> layers_;
  mutable std::map<std::string, std::optional<std::pair<int, int>>> imageSizes_;
  std::function<bool(const std::string&)> onItsWay_;
};

/// Reads the pixel size from an SVG text's <svg ...> tag (width/height, else viewBox).
std::optional<std::pair<int, int>> svgSize(const std::string& text);

}  // namespace engine
