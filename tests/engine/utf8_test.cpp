// Which byte sequences count as UTF-8, and how the others are shown.
#include "engine/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, WellFormedSequencesPassAndEveryOtherByteIsEscaped) {
  struct Case {
    const char* name;
    // Held as std::string because two cases contain a zero byte, which survives only with an
    // explicit length. The UTF-16 case is 4 bytes going in and 10 coming out: four characters for
    // each of the two escaped bytes, then '<' and the zero.
    std::string text;
    bool valid;
    // Bad bytes are escaped one at a time, with upper-case hex digits, and good sequences around
    // them stay as they are.
    std::string escaped;
  } cases[] = {
      {"empty", "", true, ""},
      {"ascii with controls", std::string("a\tb\0c", 5), true, std::string("a\tb\0c", 5)},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA7\xBA", true, "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA7\xBA"},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
      {"lone 0xFF", "\xFF", false, "\\xFF"},
      {"stray continuation", "a\x80z", false, "a\\x80z"},
      {"cut at the end", "ab\xE2\x82", false, "ab\\xE2\\x82"},
      {"cut by the next character", "\xC3(", false, "\\xC3("},
      {"over-long slash", "\xC0\xAF", false, "\\xC0\\xAF"},
      {"over-long three bytes", "\xE0\x80\xAF", false, "\\xE0\\x80\\xAF"},
      {"surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},
      {"valid after invalid", "\xFE\xC3\xA9", false, "\\xFE\xC3\xA9"},
      {"UTF-16 with its mark", std::string("\xFF\xFE<\0", 4), false, std::string("\\xFF\\xFE<\0", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::validUtf8(c.text), c.valid);
    EXPECT_EQ(engine::utf8Escaped(c.text), c.escaped);
    // The escapes are plain ASCII, so the escaped text must itself be valid whatever went in.
    EXPECT_TRUE(engine::validUtf8(engine::utf8Escaped(c.text)));
  }
}

}  // namespace
