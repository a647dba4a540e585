/*
 * Turns the text of a Range field into a plan for one answer. planRanges() splits the list at its
 * commas, has number() read the bounds and clips them to the file's size. Bad syntax, too many
 * ranges or an overlap end in a default RangePlan, which means the whole file.
 */
#include "ranges.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "http_head.h"

namespace promo {

namespace {

/// Digits only, no sign or blanks; nullopt when empty, malformed or past 64 bits.
std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "12x" is refused because `end`
  // falls short of the text's end.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RangePlan planRanges(std::string_view header, std::uint64_t size) {
  constexpr std::string_view unit = "bytes=";
  header = trimmed(header);
  if (header.size() < unit.size() || !sameLetters(header.substr(0, unit.size()), unit)) return {};
  header.remove_prefix(unit.size());

  std::vector<ByteRange> wanted;
  std::size_t named = 0;
  for (std::size_t at = 0; at <= header.size();) {
    std::size_t comma = header.find(',', at);
    if (comma == std::string_view::npos) comma = header.size();
    const std::string_view spec = trimmed(header.substr(at, comma - at));
    at = comma + 1;
    if (spec.empty()) continue;  // empty list elements are allowed
    if (++named > kMaxRanges) return {};
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view from = spec.substr(0, dash);
    const std::string_view to = spec.substr(dash + 1);
    if (from.empty()) {  // "-N": the last N bytes
      const auto suffix = number(to);
      if (!suffix) return {};
      // Of 1000 bytes, "-300" gives 700 to 999 and "-5000" gives 0 to 999. "-0" adds nothing but
      // is already counted in `named`, so alone it ends as Unsatisfiable.
      if (*suffix > 0 && size > 0) wanted.push_back({size > *suffix ? size - *suffix : 0, size - 1});
      continue;
    }
    const auto first = number(from);
    // An open end becomes the largest value, which the clipping below cuts to size - 1.
    const auto last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(to);
    if (!first || !last || *last < *first) return {};
    if (*first < size) wanted.push_back({*first, std::min(*last, size - 1)});
  }
  if (named == 0) return {};
  if (wanted.empty()) return {RangeAnswer::Unsatisfiable, {}};

  // Sorting a copy keeps `wanted` in the order asked. Once sorted by start, comparing neighbours
  // is enough: 0-99 with 100-199 passes, 0-99 with 99-150 does not.
  std::vector<ByteRange> sorted = wanted;
  std::sort(sorted.begin(), sorted.end(), [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].first <= sorted[i - 1].last) return {};
  return {RangeAnswer::Partial, std::move(wanted)};
}

}  // namespace promo
