/*
 * Works out cache lifetimes from a path alone, converts between time_t and HTTP date text, and
 * judges the conditional header values that fileAnswer passes in. Nothing here keeps state. The
 * two tag tests differ on purpose: noneMatchHits drops weak prefixes before comparing, while
 * ifRangeHolds refuses a weak tag, since joining byte ranges needs identical bytes.
 */
#include "caching.h"

#include <cstring>

#include "http_head.h"

namespace promo {

namespace {

bool isLowerHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string_view withoutWeakPrefix(std::string_view tag) {
  if (tag.starts_with("W/")) tag.remove_prefix(2);
  return tag;
}

}  // namespace

bool hasHashedName(std::string_view path) {
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
  std::string_view name = path.substr(path.rfind('/') + 1);
  if (name.ends_with(".br") || name.ends_with(".gz")) name.remove_suffix(3);
  const std::size_t extensionDot = name.rfind('.');
  if (extensionDot == std::string_view::npos || extensionDot + 1 == name.size()) return false;
  constexpr std::size_t digits = 16;
  // In "app.0123456789abcdef.js" the last dot is at 20, so hashDot is 20 - 16 - 1 = 3. The bound
  // also keeps that subtraction from wrapping.
  if (extensionDot < digits + 2) return false;  // at least one character of stem before the hash
  const std::size_t hashDot = extensionDot - digits - 1;
  return name[hashDot] == '.' && isLowerHex(name.substr(hashDot + 1, digits));
}

std::string_view cacheControlFor(std::string_view path) {
  return hasHashedName(path) ? "public, max-age=31536000, immutable" : "no-cache";
}

std::string httpDate(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return std::string(text, n);
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
  // strftime's and strptime's names of days and months follow the locale; this server never
  // sets one, so they are the C locale's English names that HTTP uses.
  const std::string copy(trimmed(text));
  std::tm utc{};
  const char* end = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  if (end == nullptr || *end != '\0') return std::nullopt;
  // timegm reads the fields as UTC, matching gmtime_r in httpDate, so the machine's time zone has
  // no effect.
  return timegm(&utc);
}

bool noneMatchHits(std::string_view list, std::string_view etag) {
  list = trimmed(list);
  if (list == "*") return true;
  const std::string_view wanted = withoutWeakPrefix(etag);
  // The <= gives an empty list or a trailing comma one last, empty element; at then passes the
  // size and the loop ends.
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    if (withoutWeakPrefix(trimmed(list.substr(at, comma - at))) == wanted) return true;
    at = comma + 1;
  }
  return false;
}

bool ifRangeHolds(std::string_view value, std::string_view etag, std::optional<std::time_t> lastModified) {
  value = trimmed(value);
  if (value.starts_with("W/")) return false;
  if (value.starts_with("\"")) return value == etag;
  const auto date = parseHttpDate(value);
  return date && lastModified && *date == *lastModified;
}

}  // namespace promo
