#pragma once
// In-memory decoding of downloaded pictures. Only PNG and JPEG are accepted, and the size that
// the header declares is checked before anything is decoded: decoders allocate what the header
// claims, so a tiny file could otherwise ask for gigabytes.
#include <memory>
#include <string>
#include <string_view>

#include "platform/downloads.h"

namespace engine {

/// Checks the magic bytes (PNG or JPEG only) and the header's width and height (each
/// 1..maxSide) before decoding, then decodes in memory with SDL2_image and converts to RGBA8.
/// Anything else (SVG, GIF, truncated, oversized, corrupt) gives nullptr and sets *error
/// (when error is not null) to a short reason.
std::shared_ptr<Image> decodeImage(std::string_view bytes, int maxSide, std::string* error);

/// Reads only the header. True when `bytes` starts with a PNG or JPEG header that declares a
/// size; then *width, *height and *kind ("png" or "jpeg") are set (each pointer may be null).
/// The declared size is reported as it is, even 0 (a JPEG may leave its height to later).
bool readImageHeader(std::string_view bytes, int* width, int* height, std::string* kind);

}  // namespace engine
