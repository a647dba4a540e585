#pragma once
// Writes what a renderer read back (the window's or the offscreen surface's pixels) as a
// screenshot file.
#include <cstdint>
#include <string>

namespace engine::sdl {

/// Writes RGBA8 pixels (row 0 at the top, `pitch` bytes a row) as an opaque PNG: the alpha
/// read back is ignored. Returns false and logs one line when the file cannot be written.
bool writeOpaquePng(const std::uint8_t* rgba, int width, int height, int pitch,
                    const std::string& path);

}  // namespace engine::sdl
