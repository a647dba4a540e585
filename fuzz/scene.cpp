// Scene files: a full load of the text as a scene into a world with every behaviour of the
// game (prefabs, templates, references, pictures and sounds resolved against the real
// content), then the first frames.
// Properties: never crashes; the text either loads or the load throws a std::runtime_error
// whose message is "<file>:<line>: <problem>", where <file> is the scene ("<Fuzz>", then <line>
// is a line of the text) or a content file the scene uses.
#include <cstring>
#include <exception>
#include <string>

#include "support/fuzz_support.h"

namespace {

/// Whether `message` is "<file>:<line>: <problem>"; sets *file and *line.
bool locatedMessage(const std::string& message, std::string* file, int* line) {
  // The problem text may itself hold ": " (quoted names), so read the location from the left:
  // the file ends at the first ':' that is followed by digits and ": ".
  for (std::size_t colon = message.find(':'); colon != std::string::npos; colon = message.find(':', colon + 1)) {
    std::size_t end = colon + 1;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    if (end == colon + 1 || end - colon > 10 || message.compare(end, 2, ": ") != 0) continue;
    if (end + 2 >= message.size()) return false;  // no problem text
    *file = message.substr(0, colon);
    *line = std::stoi(message.substr(colon + 1, end - colon - 1));
    return !file->empty();
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzzsupport::bytesOf(data, size));
  fuzzsupport::GameWorld g;
  try {
    g.world->loadSceneText("Fuzz", text);
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    std::string file;
    int line = 0;
    FUZZ_CHECK(locatedMessage(message, &file, &line), "not \"<file>:<line>: <problem>\": " + fuzzsupport::shown(message));
    if (file == "<Fuzz>") {
      FUZZ_CHECK(line >= 1 && line <= fuzzsupport::lastLine(text),
                 "line " + std::to_string(line) + " of a text of " + std::to_string(fuzzsupport::lastLine(text)) +
                     ": " + fuzzsupport::shown(message));
    } else {
      const std::string contentDir = std::string(LD_FUZZ_CONTENT_DIR) + "/";
      FUZZ_CHECK(file.compare(0, contentDir.size(), contentDir) == 0 && line >= 1,
                 "names neither the scene nor a content file: " + fuzzsupport::shown(message));
    }
    FUZZ_CHECK(g.world->sceneRoots().empty(), "a failed load left objects in the scene");
    return 0;
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("a load failed with another kind of error: ") + fuzzsupport::shown(e.what()));
  }
  // What loaded must also run: creation moments ran in the load, these are the first frames.
  for (int frame = 0; frame < 3; ++frame) g.world->step();
  return 0;
}
