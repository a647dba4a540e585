#pragma once
// Decoding of downloaded pictures with SDL2_image, after the engine's checks (image_check.h).
#include <memory>
#include <string>
#include <string_view>

#include "engine/draw_list.h"

namespace engine::sdl {

/// An ImageDecoder: checkImage, then decodes in memory with SDL2_image and converts to RGBA8.
/// Anything else (SVG, GIF, truncated, oversized, too many scans, corrupt) gives nullptr and
/// sets *error (when error is not null) to a short reason. Safe to call from any thread; a
/// thread that is not the frame thread calls releaseDecoderThreadState() before it ends.
std::shared_ptr<RuntimeImage> decodeImage(std::string_view bytes, int maxSide, std::string* error);

/// Frees what the decoders keep per thread (SDL's error text). For worker threads, at their end.
void releaseDecoderThreadState();

}  // namespace engine::sdl
