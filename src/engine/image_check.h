#pragma once
// Checks of downloaded pictures before anything decodes them. Only PNG and JPEG are accepted,
// and the size that the header declares is checked first: decoders allocate what the header
// claims, so a tiny file could otherwise ask for gigabytes. The decoding itself belongs to a
// backend (ImageDecoder); every decoder runs these checks before it starts.
#include <memory>
#include <string>
#include <string_view>

#include "engine/draw_list.h"

namespace engine {

/// Progressive JPEGs are decoded scan by scan, each scan a pass over the whole picture, so a
/// small file of empty scans can keep a decoder busy for minutes. Real pictures have a few:
/// the usual progressions have 6 (grey) or 10 (colour) scans, a non-interleaved baseline
/// picture one per component; encoders that tune their scans stay within a few dozen.
inline constexpr int kMaxJpegScans = 100;

/// What the header of a checked picture declares.
struct ImageHeader {
  int width = 0;
  int height = 0;
  std::string kind;  ///< "png" or "jpeg"
};

/// Everything that is checked before decoding: the magic bytes (PNG or JPEG only), the
/// header's width and height (each 1..maxSide), the file's size, for a PNG that every chunk
/// lies within the bytes up to IEND, for a JPEG its number of scans (at most kMaxJpegScans).
/// True when the bytes may be decoded; else false with *error (when not null) set to a short
/// reason. Safe to call from any thread.
bool checkImage(std::string_view bytes, int maxSide, ImageHeader* header, std::string* error);

/// Decodes a picture in memory to RGBA8 (row 0 at the top, rows packed). It runs checkImage
/// first and holds the decoded size to the header's; on any failure it gives nullptr and sets
/// *error (when not null) to a short reason. Safe to call from any thread.
using ImageDecoder = std::shared_ptr<RuntimeImage> (*)(std::string_view bytes, int maxSide, std::string* error);

/// The number of scans (start-of-scan markers) of a JPEG file, counting no further than
/// `stopAbove` + 1. Walks the marker segments and skips each scan's entropy-coded data.
int countJpegScans(std::string_view bytes, int stopAbove);

/// Reads only the header. True when `bytes` starts with a PNG or JPEG header that declares a
/// size; then *width, *height and *kind ("png" or "jpeg") are set (each pointer may be null).
/// The declared size is reported as it is, even 0 (a JPEG may leave its height to later).
bool readImageHeader(std::string_view bytes, int* width, int* height, std::string* kind);

}  // namespace engine
