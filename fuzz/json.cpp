// The content files' JSON reader (scenes, prefabs, the project file).
// Properties: never crashes, however deep or long the text; a failure names a line of the text
// and says what is wrong; on success every value carries a line of the text.
#include <string>

#include "engine/json_lite.h"
#include "support/fuzz_support.h"

namespace {

void checkLines(const engine::JNode& node, int lines, int depth) {
  FUZZ_CHECK(node.line >= 1 && node.line <= lines,
             "a value on line " + std::to_string(node.line) + " of " + std::to_string(lines));
  FUZZ_CHECK(depth <= 128, "deeper than the reader's limit");
  for (const auto& item : node.items) checkLines(item, lines, depth + 1);
  for (const auto& [key, member] : node.members) checkLines(member, lines, depth + 1);
  if (node.isNumber()) FUZZ_CHECK(node.number == node.number, "a number that is NaN");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzsupport::bytesOf(data, size);
  const int lines = fuzzsupport::lastLine(text);
  engine::JNode root;
  engine::JsonError error;
  if (!engine::parseJson(text, root, error)) {
    FUZZ_CHECK(!error.message.empty(), "a failure without a message");
    FUZZ_CHECK(error.line >= 1 && error.line <= lines,
               "error on line " + std::to_string(error.line) + " of " + std::to_string(lines) + ": " + error.message);
    return 0;
  }
  checkLines(root, lines, 0);
  return 0;
}
