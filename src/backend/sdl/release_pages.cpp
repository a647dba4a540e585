/*
 * Shrinks a byte range to the whole pages inside it and has Linux discard their contents.
 */
#include "backend/sdl/release_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine::sdl {

std::size_t releasePages(void* begin, std::size_t bytes) {
#if defined(__linux__)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(begin);
  // With 4096-byte pages, 10000 bytes from address 5000 give first 8192 and end 12288, so one page
  // goes.
  const std::uintptr_t first = (from + page - 1) / page * page;
  const std::uintptr_t end = (from + bytes) / page * page;
  if (bytes == 0 || end <= first) return 0;
  if (madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) != 0) return 0;
  return end - first;
#else
  (void)begin;
  (void)bytes;
  return 0;
#endif
}

}  // namespace engine::sdl
