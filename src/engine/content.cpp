#include "engine/content.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/number_text.h"

namespace engine {
namespace fs = std::filesystem;

Content::Content(std::string dir) : dir_(std::move(dir)) {
  // Member initializers have already run, so read() can use dir_ here and firstScene_ holds
  // "Start". Without a settings file, that name and the eight layers below stay in force.
  auto text = read("project.json");
  layers_ = {"Background", "Default", "Layer1", "Layer2", "Layer3", "Layer4", "Layer5", "Interface"};
  if (!text) return;
  JNode root;
  JsonError err;
  std::string file = pathOf("project.json");
  if (!parseJson(*text, root, err)) throw std::runtime_error(file + ":" + std::to_string(err.line) + ": " + err.message);
  if (const JNode* l = root.get("layers")) {
    if (!l->isArray()) throw std::runtime_error(file + ":" + std::to_string(l->line) + ": \"layers\" must be a list");
    // A given list replaces the built-in one entirely, and an empty list leaves no layers, in
    // which case layerIndex() answers 0 for any name.
    layers_.clear();
    for (auto& n : l->items) {
      if (!n.isString()) throw std::runtime_error(file + ":" + std::to_string(n.line) + ": a layer name must be a text");
      layers_.push_back(n.text);
    }
  }
  if (const JNode* f = root.get("firstScene"); f && f->isString()) {
    // The check covers the same path that sceneFile() builds below the root. For "../../x" the
    // depth goes 1 for scenes, then 0, then -1, so it is refused.
    if (leavesFolder("scenes/" + f->text + ".json"))
      throw std::runtime_error(file + ":" + std::to_string(f->line) + ": first scene \"" + f->text +
                               "\" is outside the content folder (no \"..\" above scenes/)");
    firstScene_ = f->text;
  }
}

namespace {
// The system calls stop at a NUL byte: "prefabs\0/x.json" would name the folder "prefabs";
// and nothing is read from outside the content folder.
bool insideName(const std::string& relative) {
  return relative.find('\0') == std::string::npos && !Content::leavesFolder(relative);
}
}  // namespace

bool Content::leavesFolder(const std::string& relative) {
  // The depth counts folders below the root, part by part, without touching the disk.
  // "art/../scenes/x" gives 1, 0, 1, 2 and stays inside; "art/../../x" gives 1, 0, -1 and leaves
  // at once, whatever follows. Empty parts and "." change nothing, so doubled slashes don't add
  // room to climb.
  int depth = 0;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string_view part(relative.data() + start, slash - start);
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    // After the last part, start becomes size + 1, which ends the loop; an empty path runs it once
    // and counts as inside.
    start = slash + 1;
  }
  return false;
}

bool Content::exists(const std::string& relative) const {
  std::error_code ec;
  if (!insideName(relative)) return false;
  return fs::is_regular_file(pathOf(relative), ec) || (onItsWay_ && onItsWay_(pathOf(relative)));
}

int Content::layerIndex(const std::string& layer) const {
  // When a name is listed twice, its first position wins. With the built-in list an unknown name
  // gets 1, the place of "Default"; if "Default" is not listed either, the result is 0.
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == layer) return static_cast<int>(i);
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == "Default") return static_cast<int>(i);
  return 0;
}

std::vector<std::string> Content::sceneNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  // Only the folder itself is listed, not its subfolders. If it cannot be opened, the error code
  // makes the range empty, so the result is an empty list rather than an exception.
  for (auto& e : fs::directory_iterator(pathOf("scenes"), ec)) {
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  }
  // Directory order is unspecified, so sorting gives callers a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> Content::read(const std::string& relative) const {
  if (!exists(relative)) return std::nullopt;  // a folder would read as an empty file
  // Binary mode keeps the bytes as stored, which the picture header parsers depend on for their
  // fixed offsets.
  std::ifstream in(pathOf(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Reads a number made of digits and dots (and a leading '-' when `signedNumber`) at `at`,
/// moving past it; locale-independent, the same on every platform.
std::optional<double> numberAt(std::string_view s, std::size_t& at, bool signedNumber) {
  std::size_t used = 0;
  const std::optional<double> value = readDecimal(s.substr(at), signedNumber, &used);
  if (value) at += used;
  return value;
}

/// Where the value of attribute `name` starts in `tag` (after `name = "`), or npos. The name
/// must follow white space, so "stroke-width" is not "width".
std::size_t attributeValue(std::string_view tag, std::string_view name) {
  // A hit that fails a test moves the search on by one character. In `<svg stroke-width="2"
  // width="40"`, the first "width" follows '-', so it is skipped, and the second returns the
  // position of the 4.
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !isSpace(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    ++i;
    while (i < tag.size() && isSpace(tag[i])) ++i;
    return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::pair<int, int>> svgSize(const std::string& text) {
  auto start = text.find("<svg");
  if (start == std::string::npos) return std::nullopt;
  auto end = text.find('>', start);
  if (end == std::string::npos) return std::nullopt;
  const std::string_view tag = std::string_view(text).substr(start, end - start);
  auto attr = [&](std::string_view name) -> std::optional<double> {
    std::size_t at = attributeValue(tag, name);
    if (at == std::string_view::npos) return std::nullopt;
    return numberAt(tag, at, false);
  };
  auto w = attr("width"), h = attr("height");
  // Both sizes must be present and above zero, otherwise the viewBox decides. Adding 0.5 before
  // the cast rounds to the nearest pixel: 24.6 becomes 25.
  if (w && h && *w > 0 && *h > 0) return std::make_pair(int(*w + 0.5), int(*h + 0.5));
  // viewBox="min-x min-y width height", separated by spaces or commas.
  std::size_t at = attributeValue(tag, "viewBox");
  if (at == std::string_view::npos) return std::nullopt;
  double box[4] = {};
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      const std::size_t before = at;
      while (at < tag.size() && (tag[at] == ' ' || tag[at] == ',')) ++at;
      // Two numbers need at least one separator between them; if the position has not moved, the
      // box is malformed.
      if (at == before) return std::nullopt;
    }
    // Only the first two numbers, the origin, may be negative. The call moves `at` past the
    // number, ready for the next round.
    std::optional<double> v = numberAt(tag, at, k < 2);
    if (!v) return std::nullopt;
    box[k] = *v;
  }
  return std::make_pair(int(box[2] + 0.5), int(box[3] + 0.5));
}

namespace {

std::optional<std::pair<int, int>> pngSize(const std::string& b) {
  // 24 bytes cover the 8-byte signature, the first chunk's length and type (4 each), then width at
  // 16 and height at 20.
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  auto be32 = [&](std::size_t i) {
    // Each byte goes through uint8_t because a signed char of 0x80 or more would spread its sign
    // over the higher bits. Bytes 00 00 01 00 give 256.
    return (unsigned(uint8_t(b[i])) << 24) | (unsigned(uint8_t(b[i + 1])) << 16) | (unsigned(uint8_t(b[i + 2])) << 8) |
           unsigned(uint8_t(b[i + 3]));
  };
  return std::make_pair(int(be32(16)), int(be32(20)));
}

std::optional<std::pair<int, int>> jpegSize(const std::string& b) {
  if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return std::nullopt;
  std::size_t i = 2;
  // Walks the segments from just after the two-byte start marker. The bound keeps every index up
  // to i + 8 within the data.
  while (i + 9 < b.size()) {
    if (uint8_t(b[i]) != 0xFF) return std::nullopt;
    uint8_t m = uint8_t(b[i + 1]);
    std::size_t len = (std::size_t(uint8_t(b[i + 2])) << 8) | uint8_t(b[i + 3]);
    // These markers start a frame and carry its size, height before width. C4, C8 and CC lie in
    // the same range but are not frame headers, so they are left out.
    if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF)) {
      int h = (uint8_t(b[i + 5]) << 8) | uint8_t(b[i + 6]);
      int w = (uint8_t(b[i + 7]) << 8) | uint8_t(b[i + 8]);
      return std::make_pair(w, h);
    }
    // The length counts its own two bytes but not the marker's two: a segment at 2 with length 16
    // is followed by one at 20.
    i += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> Content::imageSize(const std::string& relative) const {
  auto it = imageSizes_.find(relative);
  if (it != imageSizes_.end()) return it->second;
  std::optional<std::pair<int, int>> size;
  if (auto bytes = read(relative)) {
    std::string ext = fs::path(relative).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".svg") size = svgSize(*bytes);
    else if (ext == ".png") size = pngSize(*bytes);
    else if (ext == ".jpg" || ext == ".jpeg") size = jpegSize(*bytes);
  }
  // A file on its way is asked again once it may be here; a missing one is not.
  if (size || !(onItsWay_ && onItsWay_(pathOf(relative)))) imageSizes_[relative] = size;
  return size;
}

}  // namespace engine
