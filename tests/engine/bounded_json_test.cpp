// JSON from outside the content is read behind a depth bound, counted past strings and
// comments the way the parser reads them.
#include <gtest/gtest.h>

#include <string>

#include "engine/bounded_json.h"

namespace {

// Checks the reader that refuses JSON nested too deeply. One test holds jsonNestingWithin to three
// levels on short texts; the other gives parseBoundedJson texts at and far past kJsonDepthBound,
// built here, along with malformed ones. An empty message means success, anything else is the
// reason for the refusal.
std::string nested(int levels, const std::string& inner = "") {
  return std::string(std::size_t(levels), '[') + inner + std::string(std::size_t(levels), ']');
}

}  // namespace

// With comments off, comment marks are plain characters. In the last case the first quote
// therefore opens a text that runs to the final quote, and the four brackets between them count
// for nothing.
TEST(BoundedJson, NestingIsCountedPastStringsAndComments) {
  const struct {
    const char* what;
    std::string text;
    bool comments;
    bool within;  ///< no deeper than 3 levels
  } cases[] = {
      {"three levels", R"({"a": [[1], {"b": 2}]})", false, true},
      {"four levels", R"({"a": [[[1]]]})", false, false},
      {"brackets in a text", R"({"a": "[[[[{{{{"})", false, true},
      {"an escaped quote does not end the text", R"({"a": "\"[[[["})", false, true},
      {"an escaped backslash does", R"({"a": "\\", "b": [[[[]]]]})", false, false},
      {"closed levels make room again", "[[[]]] [[[]]] {\"a\":[[]]}", false, true},
      {"brackets in comments", "// [[[[\n/* {{{{ */ [1]", true, true},
      {"a comment mark in a text", R"({"a": "//", "b": [[[[]]]]})", true, false},
      {"comment marks where comments are not taken", "/* \" */ [[[[]]]] // \"", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::jsonNestingWithin(c.text, 3, c.comments), c.within);
  }
}

TEST(BoundedJson, ADeepDocumentIsRefusedBeforeItIsParsed) {
  nlohmann::json out = "untouched";
  EXPECT_EQ(engine::parseBoundedJson(nested(engine::kJsonDepthBound), out, false), "");
  EXPECT_TRUE(out.is_array());
  // Set again so that the check after three refusals shows that none of them wrote to the output.
  out = "untouched";
  const std::string deep = "{\"a\": " + nested(1000000) + "}";
  EXPECT_EQ(engine::parseBoundedJson(deep, out, false), "nested deeper than 128 levels");
  EXPECT_EQ(engine::parseBoundedJson("{\"a\": 1", out, false), "not valid JSON");
  EXPECT_EQ(engine::parseBoundedJson("// a note\n{\"a\": 1}", out, false), "not valid JSON");
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(engine::parseBoundedJson("// a note\n{\"a\": 1}", out, true), "");
  EXPECT_EQ(out, nlohmann::json({{"a", 1}}));
}
