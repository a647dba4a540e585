#pragma once
// Which bytes of a file a Range field asks for, bounded: a request names a few ranges that
// do not overlap, or it gets the whole file once. So one request can never make the server
// read or send a file more than once.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace promo {

/// The most ranges one request may name; with more, the whole file is sent.
inline constexpr std::size_t kMaxRanges = 8;

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  ///< inclusive
  std::uint64_t length() const { return last - first + 1; }
};

enum class RangeAnswer {
  Whole,          ///< 200 with the whole file: no Range, a malformed or foreign one, or a refused one
  Partial,        ///< 206 with `ranges`, in the order asked
  Unsatisfiable,  ///< 416: every range starts past the end
};

struct RangePlan {
  RangeAnswer answer = RangeAnswer::Whole;
  std::vector<ByteRange> ranges;
};

/// Reads the value of a Range field ("bytes=0-99,200-", "bytes=-500") against a file of
/// `size` bytes. A malformed value or another unit is ignored (Whole), as are more than
/// kMaxRanges ranges and ranges that overlap once clipped to the file; ranges starting past
/// the end are dropped, and when none is left the answer is Unsatisfiable.
RangePlan planRanges(std::string_view header, std::uint64_t size);

}  // namespace promo
