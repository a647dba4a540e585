// Replay files (scripted input for the headless runs and the tests).
// Properties: never crashes; the text either parses, with every command on a line of the text
// and frame counts within the reader's bounds, or gives "line N: <problem>" with N a line of
// the text.
#include <cmath>
#include <string>

#include "engine/replay.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzzsupport::bytesOf(data, size));
  const int lines = fuzzsupport::lastLine(text);
  std::vector<engine::ReplayCommand> commands;
  std::string error;
  if (!engine::parseReplay(text, commands, error)) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0, "not \"line N: ...\": " + fuzzsupport::shown(error));
    std::size_t end = 5;
    while (end < error.size() && error[end] >= '0' && error[end] <= '9') ++end;
    FUZZ_CHECK(end > 5 && end - 5 <= 10 && error.compare(end, 2, ": ") == 0 && end + 2 < error.size(),
               "not \"line N: ...\": " + fuzzsupport::shown(error));
    const long long line = std::stoll(error.substr(5, end - 5));
    FUZZ_CHECK(line >= 1 && line <= lines,
               "line " + std::to_string(line) + " of a text of " + std::to_string(lines) + " lines");
    return 0;
  }
  int previous = 0;
  for (const auto& c : commands) {
    FUZZ_CHECK(c.line > previous && c.line <= lines, "a command on line " + std::to_string(c.line));
    previous = c.line;
    FUZZ_CHECK(c.frames >= 0, "a negative frame count");
    if (c.kind == engine::ReplayCommand::Kind::Drag) FUZZ_CHECK(c.frames >= 1, "a drag of no frames");
    for (const auto* p : {&c.a, &c.b})
      FUZZ_CHECK(std::isfinite(p->world.x) && std::isfinite(p->world.y), "a point that is not finite");
  }
  FUZZ_CHECK(engine::ReplayPlayer::frameCount(commands) >= 0, "a negative length");
  return 0;
}
