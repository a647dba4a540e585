#pragma once
// In-memory decoding of downloaded pictures. Only PNG and JPEG are accepted, and the size that
// the header declares is checked before anything is decoded: decoders allocate what the header
// claims, so a tiny file could otherwise ask for gigabytes.
#include <memory>
#include <string>
#include <string_view>

#include "engine/downloads.h"

namespace engine {

/// Progressive JPEGs are decoded scan by scan, each scan a pass over the whole picture, so a
/// small file of empty scans can keep a decoder busy for minutes. Real pictures have a few:
/// the usual progressions have 6 (grey) or 10 (colour) scans, a non-interleaved baseline
/// picture one per component; encoders that tune their scans stay within a few dozen.
inline constexpr int kMaxJpegScans = 100;

/// Checks the magic bytes (PNG or JPEG only), the header's width and height (each
/// 1..maxSide) and, for a JPEG, its number of scans (at most kMaxJpegScans) before decoding,
/// then decodes in memory with SDL2_image and converts to RGBA8. Anything else (SVG, GIF,
/// truncated, oversized, too many scans, corrupt) gives nullptr and sets *error (when error
/// is not null) to a short reason. Safe to call from any thread; a thread that is not the
/// frame thread calls releaseDecoderThreadState() before it ends.
std::shared_ptr<Image> decodeImage(std::string_view bytes, int maxSide, std::string* error);

/// The number of scans (start-of-scan markers) of a JPEG file, counting no further than
/// `stopAbove` + 1. Walks the marker segments and skips each scan's entropy-coded data.
int countJpegScans(std::string_view bytes, int stopAbove);

/// Frees what the decoders keep per thread (SDL's error text). For worker threads, at their end.
void releaseDecoderThreadState();

/// Reads only the header. True when `bytes` starts with a PNG or JPEG header that declares a
/// size; then *width, *height and *kind ("png" or "jpeg") are set (each pointer may be null).
/// The declared size is reported as it is, even 0 (a JPEG may leave its height to later).
bool readImageHeader(std::string_view bytes, int* width, int* height, std::string* kind);

}  // namespace engine
