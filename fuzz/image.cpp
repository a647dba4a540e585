// Downloaded pictures: the header check and the decoder.
// Properties: neither crashes; a decoded picture has the size its header declared, within
// 1..maxSide, and exactly width x height RGBA pixels; a decoded JPEG has at most the bound of
// scans; a refusal always carries a reason; what the header check refuses is never decoded.
#include <string>

#include "backend/sdl/image_decode.h"
#include "engine/image_check.h"
#include "support/fuzz_support.h"

namespace {
/// Small enough that a hostile header cannot make one input slow; real pictures are checked
/// against the deployment's bound, which works the same way.
constexpr int kMaxSide = 512;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzsupport::bytesOf(data, size);
  int width = -1, height = -1;
  std::string kind;
  const bool header = engine::readImageHeader(bytes, &width, &height, &kind);
  if (header) {
    FUZZ_CHECK(kind == "png" || kind == "jpeg", "kind " + kind);
    FUZZ_CHECK(width >= 0 && height >= 0, std::to_string(width) + "x" + std::to_string(height));
  }

  std::string error;
  const auto image = engine::sdl::decodeImage(bytes, kMaxSide, &error);
  if (!image) {
    FUZZ_CHECK(!error.empty(), "a refusal without a reason");
    return 0;
  }
  FUZZ_CHECK(header, "decoded what the header check refused");
  FUZZ_CHECK(image->width == width && image->height == height,
             "decoded " + std::to_string(image->width) + "x" + std::to_string(image->height) + ", header " +
                 std::to_string(width) + "x" + std::to_string(height));
  FUZZ_CHECK(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide, "size outside the bound");
  if (kind == "jpeg")
    FUZZ_CHECK(engine::countJpegScans(bytes, engine::kMaxJpegScans) <= engine::kMaxJpegScans, "decoded a JPEG of too many scans");
  FUZZ_CHECK(image->rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
             "pixel buffer of " + std::to_string(image->rgba.size()) + " bytes");
  return 0;
}
