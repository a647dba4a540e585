// The natural size of an SVG picture, read from its opening tag without a full parse: the
// painter sizes rasters and sprites by it before any picture is drawn.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/content.h"

namespace {

using Size = std::optional<std::pair<int, int>>;

TEST(SvgSize, ReadsWidthAndHeightOrElseTheViewBox) {
  struct Case {
    const char* svg;
    Size size;
  } cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80">)", std::pair{120, 80}},
      {R"(<svg width = ' 99.6 ' height="10.4px">)", std::pair{100, 10}},
      {R"(<svg viewBox="0 0 1667 1000">)", std::pair{1667, 1000}},
      {R"(<svg viewBox="-10,-5.5, 300.4,200">)", std::pair{300, 200}},
      {R"(<svg stroke-width="4" viewBox="0 0 64 32">)", std::pair{64, 32}},  // not "width"
      {R"(<svg width="0" height="50" viewBox="0 0 20 30">)", std::pair{20, 30}},
      {"<?xml version=\"1.0\"?>\n<svg\n\twidth=\"7\"\n\theight=\"9\">", std::pair{7, 9}},
      {R"(<svg width="50%" viewBox="0 0 640 480">)", std::pair{640, 480}},
      {R"(<svg viewBox="0 0 64">)", std::nullopt},
      {R"(<svg viewBox="a b c d">)", std::nullopt},
      {R"(<svg width="10" height="10")", std::nullopt},  // the tag never closes
      {"<html>no picture</html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    EXPECT_EQ(engine::svgSize(c.svg), c.size);
  }
}

}  // namespace
