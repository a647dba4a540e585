/*
 * Gives back part of a filled eight-page buffer with releasePages, then checks the returned byte
 * count and reads the whole buffer again. Off Linux the count must be 0 and every byte must stay
 * as written.
 */
#include "backend/sdl/release_pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A range given back reads as zeros in its whole pages and nowhere else: bytes of partly
// covered pages, and the bytes beside the range, keep what was written.
TEST(ReleasePages, GivesBackOnlyWholePagesInsideTheRange) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  struct Case {
    const char* what;
    std::size_t offset, bytes;
  };
  const Case cases[] = {
      {"page aligned, three pages", 0, 3 * page},
      {"starts and ends inside pages", page / 2, 3 * page},
      {"less than a page", 100, page - 200},
      {"nothing", page, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t size = 8 * page;
    // Page alignment lets offsets in the buffer round to the same page bounds as addresses.
    void* raw = aligned_alloc(page, size);
    ASSERT_NE(raw, nullptr);
    auto* base = static_cast<unsigned char*>(raw);
    std::memset(base, 0xAB, size);
    unsigned char* begin = base + page + c.offset;
    const std::size_t given = engine::sdl::releasePages(begin, c.bytes);

    // Start rounds up, end rounds down: with 4096-byte pages the second case covers 6144 to 18432,
    // giving 8192 to 16384.
    const std::size_t first = (page + c.offset + page - 1) / page * page;
    const std::size_t end = (page + c.offset + c.bytes) / page * page;
    // A range inside one page puts end below first, where the unsigned subtraction would wrap.
    const std::size_t expected = end > first ? end - first : 0;
#if defined(__linux__)
    EXPECT_EQ(given, expected);
#else
    EXPECT_EQ(given, 0u);
#endif
    std::size_t zeros = 0, changedOutside = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const bool inside = given > 0 && i >= first && i < first + given;
      if (inside && base[i] == 0) ++zeros;
      if (!inside && base[i] != 0xAB) ++changedOutside;
    }
    EXPECT_EQ(zeros, given);
    EXPECT_EQ(changedOutside, 0u);
    std::free(raw);
  }
}

}  // namespace
