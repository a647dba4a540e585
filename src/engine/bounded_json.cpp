/*
 * Bounds the depth of JSON text by scanning its brackets before the parser builds any value from
 * it. The scan and the parser get the same `comments` flag, so they agree on which brackets count.
 */
#include "engine/bounded_json.h"

namespace engine {

bool jsonNestingWithin(std::string_view text, int bound, bool comments) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // To the closing quote; a backslash takes the byte after it along.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) return true;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string_view::npos) return true;
      ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > bound) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Depth stops at 0; otherwise stray closers in front would let later openers go deeper than
      // `bound`.
      --depth;
    }
  }
  return true;
}

std::string parseBoundedJson(std::string_view text, nlohmann::json& out, bool comments) {
  if (!jsonNestingWithin(text, kJsonDepthBound, comments))
    return "nested deeper than " + std::to_string(kJsonDepthBound) + " levels";
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, comments);
  if (parsed.is_discarded()) return "not valid JSON";
  out = std::move(parsed);
  return "";
}

}  // namespace engine
