#pragma once
// Giving the memory of pixels already used back to the system before their buffer is freed.
#include <cstddef>

namespace engine::sdl {

/// Tells the system that the whole pages inside [begin, begin + bytes) of a live buffer of
/// ours will not be read again: their memory goes back at once and, should they be touched,
/// they read as zeros. Pages only partly inside are kept, so memory beside the range (another
/// allocation, the allocator's own) is never touched. Linux only; a no-op elsewhere. Returns
/// the bytes given back.
std::size_t releasePages(void* begin, std::size_t bytes);

}  // namespace engine::sdl
