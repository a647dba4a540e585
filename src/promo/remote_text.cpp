/*
 * Parses configuration texts and prepares remote text for the log. The functions share no state
 * and report a missing or malformed value by an empty optional, leaving the reaction to the
 * caller.
 */
#include "promo/remote_text.h"

#include <cstdint>
#include <limits>

namespace game {

std::vector<std::string> splitAll(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    // Jumping past the whole separator rules out overlaps: "####" split at "###" gives "" and "#".
    // A separator at the very end, as in "a|", leaves a last empty part. An empty separator would
    // never move start.
    start = at + separator.size();
  }
}

std::optional<std::string> fieldValue(std::string_view field) {
  std::size_t first = field.find('=');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = field.find('=', first + 1);
  std::size_t end = second == std::string_view::npos ? field.size() : second;
  // "k=" gives an empty text, which differs from no value. "k=a=b" gives "a", with the second "="
  // and what follows dropped.
  return std::string(field.substr(first + 1, end - first - 1));
}

namespace {
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::optional<int> decimalInt(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t digitsStart = i;
  std::int64_t value = 0;
  // Widened before negating, since the smallest int has no positive counterpart in int:
  // "-2147483648" is accepted, "2147483648" is not.
  const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Checking after each digit keeps the 64-bit value from overflowing, however many digits
    // follow.
    if (value > limit) return std::nullopt;
    ++i;
  }
  if (i == digitsStart) return std::nullopt;
  while (i < n && isSpace(text[i])) ++i;
  if (i != n) return std::nullopt;
  return static_cast<int>(negative ? -value : value);
}

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  // Continuation bytes have the form 10xxxxxx, so a two-byte letter adds one.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace game

namespace game {

std::string logSafe(std::string_view text, std::size_t limit) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  // The limit counts input bytes; the result can be longer, as a newline becomes the four
  // characters \x0a.
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

}  // namespace game
