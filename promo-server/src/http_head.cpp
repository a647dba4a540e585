/*
 * Reads an HTTP/1.x request head in two steps: headEnd finds where it stops in the bytes received,
 * and parseHead takes that complete text apart. parseHead walks the lines with forEachLine, stops
 * at the first bad one with a status set, and fills path and query only when the whole head was
 * good. The query stays encoded until queryValue looks up a key in it. Parsed results own their
 * strings, while trimmed returns a view into its argument.
 */
#include "http_head.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace promo {

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values other than EOF.
bool isTokenChar(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!isTokenChar(c)) return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// Splits `text` into its lines (LF or CRLF), calling `each(line)` until it returns false.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
  // Text ending in LF yields no extra empty line after it, and a last line without LF is still
  // delivered.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (!each(line)) return;
  }
}

/// True when `value` contains `token` as one of its comma-separated elements.
bool listHas(std::string_view value, std::string_view token) {
  std::size_t at = 0;
  // Elements are compared whole: "keep-alive, Close" has "close", but "closed" does not.
  while (at <= value.size()) {
    std::size_t comma = value.find(',', at);
    if (comma == std::string_view::npos) comma = value.size();
    if (sameLetters(trimmed(value.substr(at, comma - at)), token)) return true;
    at = comma + 1;
  }
  return false;
}

}  // namespace

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The pointer leads into `fields` and is good only while that vector stays unchanged.
const std::string* RequestHead::field(std::string_view name) const {
  for (const Field& f : fields)
    if (sameLetters(f.name, name)) return &f.value;
  return nullptr;
}

bool RequestHead::keepAlive() const {
  const std::string* connection = field("Connection");
  return minorVersion == 1 && !(connection && listHas(*connection, "close"));
}

std::optional<std::size_t> headEnd(std::string_view received) {
  std::size_t at = 0;
  // Empty lines before the request line (a client's stray CRLF after a body) are skipped.
  while (true) {
    // `at` never passes the end, so substr cannot throw; at the end it gives an empty view, which
    // matches neither line ending and leaves the loop.
    if (received.substr(at, 2) == "\r\n") {
      at += 2;
    } else if (received.substr(at, 1) == "\n") {
      at += 1;
    } else {
      break;
    }
  }
  // Looks for a line end directly followed by an empty line. In "GET / HTTP/1.1\r\n\r\n" the first
  // LF is at 15, the CRLF at 16 matches, and the result is 18. If only the CR of that last pair
  // has arrived, neither test matches and the next search returns nullopt.
  while (true) {
    const std::size_t lf = received.find('\n', at);
    if (lf == std::string_view::npos) return std::nullopt;
    const std::size_t next = lf + 1;
    if (received.substr(next, 2) == "\r\n") return next + 2;
    if (received.substr(next, 1) == "\n") return next + 1;
    at = next;
  }
}

ParsedHead parseHead(std::string_view text) {
  ParsedHead out;
  RequestHead& head = out.head;
  bool requestLineSeen = false;
  bool lengthSeen = false;
  // The callback returns false both at the end of the head and on an error; `status` tells the two
  // apart afterwards.
  forEachLine(text, [&](std::string_view line) {
    if (!requestLineSeen) {
      if (line.empty()) return true;  // leading empty lines
      requestLineSeen = true;
      const std::size_t first = line.find(' ');
      const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
      // Exactly two blanks are allowed, so "GET /a b HTTP/1.1" is a 400 rather than a guess at
      // where the target ends.
      if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        out.status = 400;
        return false;
      }
      head.method = std::string(line.substr(0, first));
      head.target = std::string(line.substr(first + 1, second - first - 1));
      const std::string_view version = line.substr(second + 1);
      if (!isToken(head.method) || head.target.empty()) {
        out.status = 400;
        return false;
      }
      if (version == "HTTP/1.1") {
        head.minorVersion = 1;
      } else if (version == "HTTP/1.0") {
        head.minorVersion = 0;
      } else {
        // "HTTP/2.0" gives 505, while "http/1.1" gives 400, as the match is case-sensitive.
        out.status = version.starts_with("HTTP/") ? 505 : 400;
        return false;
      }
      return true;
    }
    if (line.empty()) return false;  // the end of the head
    const std::size_t colon = line.find(':');
    // No colon, a name that is not a token (this also refuses a folded line, which starts
    // with a blank, and a blank before the colon).
    if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
      out.status = 400;
      return false;
    }
    Field field{std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1)))};
    if (sameLetters(field.name, "Content-Length")) {
      std::uint64_t length = 0;
      const char* begin = field.value.data();
      const char* end = begin + field.value.size();
      const auto [stop, error] = std::from_chars(begin, end, length);
      // The whole value must be digits that fit 64 bits: from_chars accepts no sign here, reports
      // overflow, and stops early on "12, 12". Repeated equal lengths pass; differing ones would
      // leave it open where the body ends and the next request begins.
      if (field.value.empty() || error != std::errc() || stop != end || (lengthSeen && length != head.contentLength)) {
        out.status = 400;
        return false;
      }
      // A flag is needed because a length of 0 that was sent looks like the default; without it
      // "0" followed by "5" would pass.
      lengthSeen = true;
      head.contentLength = length;
    } else if (sameLetters(field.name, "Transfer-Encoding")) {
      head.chunked = true;
    }
    head.fields.push_back(std::move(field));
    return true;
  });
  if (out.status != 0) return out;
  // Reached when the text is empty or holds nothing but empty lines.
  if (!requestLineSeen) {
    out.status = 400;
    return out;
  }
  // The split comes before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1"
  // gives path "/a?b" and query "x=1".
  const std::size_t question = head.target.find('?');
  head.path = percentDecode(std::string_view(head.target).substr(0, question), /*plusIsSpace=*/false);
  if (question != std::string::npos) head.query = head.target.substr(question + 1);
  return out;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text, so a "%4" at the end is copied as it is. "%2e" becomes
    // 2 * 16 + 14 = 46, a dot.
    if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      // Steps over the digits, so each escape is decoded once: "%252e" becomes "%2e", not a dot.
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Pairs are cut at "&" and "=" before decoding, so "a=1%262" gives "1&2" for "a". A key without
// "=" yields an empty string, which differs from nullopt for an absent key.
std::optional<std::string> queryValue(std::string_view query, std::string_view key) {
  std::size_t at = 0;
  while (at <= query.size()) {
    std::size_t amp = query.find('&', at);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view pair = query.substr(at, amp - at);
    const std::size_t equals = pair.find('=');
    if (percentDecode(pair.substr(0, equals), true) == key)
      return equals == std::string_view::npos ? std::string() : percentDecode(pair.substr(equals + 1), true);
    at = amp + 1;
  }
  return std::nullopt;
}

}  // namespace promo
