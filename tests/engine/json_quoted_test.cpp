// Texts written into JSON by hand (the page's reports) read back as the same text.
#include <gtest/gtest.h>

#include <string>

#include "engine/json_lite.h"

namespace {

TEST(JsonQuoted, EveryTextReadsBackAsItself) {
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"plain", R"("plain")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"two\nlines\tand\x01", R"("two\u000alines\u0009and\u0001")"},
      {"", R"("")"},
      {"Wäsche ✓", "\"Wäsche ✓\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(engine::jsonQuoted(c.text), c.quoted);
    engine::JNode n;
    engine::JsonError err;
    ASSERT_TRUE(engine::parseJson(engine::jsonQuoted(c.text), n, err)) << err.message;
    ASSERT_TRUE(n.isString());
    EXPECT_EQ(n.text, c.text);
  }
}

}  // namespace
