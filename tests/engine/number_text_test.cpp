// Numbers written and read by the engine's own code give the same text and values on every
// platform; on this one they must match the C++ library's shortest forms exactly, which the
// game's log lines have always used.
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/log.h"

namespace {

std::string libraryText(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

float floatOfBits(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(NumberText, ShortestFormsAsTheLogWritesThem) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.4f, "0.4"},          {5.0f, "5"},
      {-2.5f, "-2.5"},        {0.0f, "0"},
      {-0.0f, "-0"},          {1e-7f, "1e-07"},
      {0.001f, "0.001"},      {100000.0f, "1e+05"},       // scientific is shorter
      {123456.0f, "123456"},  {123456792.0f, "123456792"},  // a whole number, exactly
      {16777216.0f, "16777216"}, {3.4028235e38f, "3.4028235e+38"},
      {1.0e-45f, "1e-45"},    {1.17549435e-38f, "1.1754944e-38"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::shortestText(c.value), c.text);
    EXPECT_EQ(engine::floatText(c.value), c.text);
  }
  EXPECT_EQ(engine::shortestText(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(NumberText, EveryKindOfFloatMatchesTheLibrarysShortestForm) {
  // Each binary exponent in full at its ends, powers of two and their neighbours (where the
  // rounding interval is uneven), and random bit patterns; every float was compared once
  // while the writer was made.
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t low = 0; low < 64; ++low) {
      patterns.push_back((exponent << 23) | low);
      patterns.push_back((exponent << 23) | (0x7FFFFFu - low));
    }
  }
  std::mt19937 random(20240611);
  for (int i = 0; i < 200000; ++i) patterns.push_back(random() & 0x7F7FFFFFu);
  int mismatches = 0;
  for (std::uint32_t bits : patterns) {
    for (float value : {floatOfBits(bits), -floatOfBits(bits)}) {
      if (std::isnan(value)) continue;
      const std::string expected = libraryText(value);
      if (engine::shortestText(value) != expected && ++mismatches <= 10)
        ADD_FAILURE() << "bits " << std::hex << bits << ": " << engine::shortestText(value) << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, DecimalsReadAsTheLibraryReadsThem) {
  struct Case {
    const char* text;
    bool allowMinus;
    bool found;
    std::size_t used;
  } cases[] = {
      {"7", false, true, 1},      {"5.", false, true, 2},      {".5", false, true, 2},
      {"1.2.3", false, true, 3},  {"12px", false, true, 2},    {"-0.5", true, true, 4},
      {"-0.5", false, false, 0},  {"-", true, false, 0},       {".", false, false, 0},
      {"", false, false, 0},      {"x1", false, false, 0},     {"-.25", true, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t used = 0;
    const std::optional<double> value = engine::readDecimal(c.text, c.allowMinus, &used);
    ASSERT_EQ(value.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(used, c.used);
    double expected = 0;
    std::from_chars(c.text, c.text + c.used, expected);
    EXPECT_EQ(*value, expected);
  }

  // Long digit strings, values halfway between two doubles, subnormals, and the ends of the
  // range: the nearest double, ties to even, as the library finds it.
  std::mt19937_64 random(7);
  std::vector<std::string> texts = {"9007199254740993", "0.30000000000000004", "4503599627370497.5",
                                    "179769313486231580" + std::string(291, '0'),
                                    "179769313486231581" + std::string(291, '0'),  // past the largest
                                    "0." + std::string(323, '0') + "25",           // the smallest subnormal
                                    "0." + std::string(323, '0') + "2"};           // rounds to 0
  for (int i = 0; i < 3000; ++i) {
    double value = 0;
    const std::uint64_t bits = random() % 0x7FEFFFFFFFFFFFFFull;
    std::memcpy(&value, &bits, sizeof value);
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(random() % 60), value);
    texts.push_back(buffer);
    const double next = std::nextafter(value, std::numeric_limits<double>::infinity());
    if (std::isfinite(next) && value > 1e-300 && value < 1e300) {
      std::snprintf(buffer, sizeof buffer, "%.800f", value + (next - value) / 2);
      texts.push_back(buffer);
    }
  }
  for (const std::string& text : texts) {
    double expected = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    std::size_t used = 0;
    const std::optional<double> value = engine::readDecimal(text, true, &used);
    if (error != std::errc()) {
      EXPECT_FALSE(value.has_value()) << text;
      continue;
    }
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_EQ(std::memcmp(&*value, &expected, sizeof expected), 0) << text << ": " << *value << " instead of " << expected;
    EXPECT_EQ(used, static_cast<std::size_t>(end - text.data())) << text;
  }
}

}  // namespace
