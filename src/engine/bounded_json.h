#pragma once
// JSON from outside the content (deployment settings files, the stored settings) read with
// nlohmann's parser behind a depth bound. The parser itself keeps its own stack, but copying,
// comparing or writing a value recurses once per level, so a document a million levels deep
// (two megabytes of brackets) overflows the thread's stack later, far from where it was read;
// in a page the same overflow ends the program. No text the game reads needs more than a few
// levels; the bound is the content reader's (json_lite.h).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The deepest nesting of arrays and objects the game reads, here and in content files.
constexpr int kJsonDepthBound = 128;

/// Whether no array or object in `text` lies deeper than `bound` levels (the outermost is
/// level 1). Brackets inside strings, and inside comments when `comments`, do not count.
/// Says nothing of whether the text is valid JSON otherwise.
bool jsonNestingWithin(std::string_view text, int bound, bool comments);

/// Parses `text` (with // and /* */ comments when `comments`). Returns "" with `out` set, or
/// why not ("nested deeper than 128 levels", "not valid JSON"), `out` untouched.
std::string parseBoundedJson(std::string_view text, nlohmann::json& out, bool comments);

}  // namespace engine
