// Whole numbers in scene files (picture regions, draw orders, animation states, particle
// counts) are checked against the 32-bit range before they are converted: converting a
// larger one is undefined behaviour, which the fuzzer found in a picture region.
#include <gtest/gtest.h>

#include "support/headless_world.h"

namespace {

std::string sceneWithSprite(const std::string& sprite) {
  return "{\n\"objects\": [\n{\"components\": [" + sprite + "]}\n]}";
}

TEST(SceneNumbers, WholeNumbersOutsideTheRangeAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    std::string component;
    std::string error;  // "" when it loads
  } cases[] = {
      {"region far too wide",
       R"({"type": "Sprite", "image": {"image": "art/washing/room-bg.svg", "region": [0, 0, 51111111111111111111, 40]}})",
       "<Test>:3: number outside the 32-bit range"},
      {"region just past the range",
       R"({"type": "Sprite", "image": {"image": "art/washing/room-bg.svg", "region": [0, 0, 2147483648, 40]}})",
       "<Test>:3: number outside the 32-bit range"},
      {"order below the range", R"({"type": "Sprite", "image": "art/washing/room-bg.svg", "order": -1e12})",
       "<Test>:3: expected a whole number, found a number"},
      {"order far below the range", R"({"type": "Sprite", "image": "art/washing/room-bg.svg", "order": -9000000000})",
       "<Test>:3: number outside the 32-bit range"},
      {"region at the edge of the range",
       R"({"type": "Sprite", "image": {"image": "art/washing/room-bg.svg", "region": [0, 0, 2147483647, 40]}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::HeadlessWorld w;
    try {
      w.loadText(sceneWithSprite(c.component));
      EXPECT_EQ(c.error, "") << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
