// The reading rules of the remote texts: fields split at every separator, values cut at the
// second "=", and strict decimal integers.
#include <gtest/gtest.h>

#include "promo/remote_text.h"

namespace {

using game::decimalInt;
using game::fieldValue;
using game::splitAll;

// A text with n separators always gives n + 1 parts, even when it is empty or ends in a separator.
// The lines are read by position, so a dropped empty part would shift the later fields.
TEST(RemoteText, EmptyPartsKeepPositions) {
  EXPECT_EQ(splitAll("a||b|", "|"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(splitAll("", "|"), (std::vector<std::string>{""}));
  EXPECT_EQ(splitAll("id###http://x###y", "###"), (std::vector<std::string>{"id", "http://x", "y"}));
  EXPECT_EQ(splitAll("a,, b", ","), (std::vector<std::string>{"a", "", " b"}));
}

// The key is never checked and may be empty. "k=" has an empty value, while "k" has none at all,
// and callers can tell the two apart.
TEST(RemoteText, ValueIsBetweenFirstAndSecondEquals) {
  struct Case {
    const char* field;
    std::optional<std::string> value;
  } cases[] = {
      {"load=5", "5"},
      {"=5", "5"},
      {"anything=5", "5"},
      {"img=http://h/p.png?size=2", "http://h/p.png?size"},
      {"k=", ""},
      {"k", std::nullopt},
      {"", std::nullopt},
      {"k= on ", " on "},
  };
  for (const auto& c : cases) EXPECT_EQ(fieldValue(c.field), c.value) << c.field;
}

// Blanks are accepted around the number but not inside it, and leading zeros do not mean octal.
// The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
TEST(RemoteText, DecimalIntegers) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"5", 5},
      {"-3", -3},
      {"+7", 7},
      {"0", 0},
      {" 12 ", 12},
      {"\t4\r\n", 4},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"1 2", std::nullopt},
      {"5s", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"١", std::nullopt},  // a non-ASCII digit
  };
  for (const auto& c : cases) EXPECT_EQ(decimalInt(c.text), c.value) << '"' << c.text << '"';
}

// The second text is five bytes long, as each "é" takes two in UTF-8.
TEST(RemoteText, CharactersAreCountedNotBytes) {
  EXPECT_EQ(game::characterCount("abc"), 3u);
  EXPECT_EQ(game::characterCount("\xc3\xa9t\xc3\xa9"), 3u);  // "été"
}

// The limit counts the text that is kept, so the shortened result is 13 characters long with its
// dots.
TEST(RemoteText, LogSafeEscapesAndShortens) {
  EXPECT_EQ(game::logSafe("a\nb"), "a\\x0ab");
  EXPECT_EQ(game::logSafe(std::string(100, 'x'), 10), std::string(10, 'x') + "...");
}

}  // namespace
