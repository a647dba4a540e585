#pragma once
// An HTTP/1.x request head: finding its end in the bytes received so far, reading its
// request line and fields, and the decoding of its path and query.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace promo {

struct Field {
  std::string name;  ///< as sent; compared without regard to case
  std::string value;  ///< without the whitespace around it
};

struct RequestHead {
  std::string method;
  std::string target;  ///< as sent: "/config/start.txt?x=1"
  std::string path;    ///< the target's path, percent-decoded ("%2e" is "."); "+" stays "+"
  std::string query;   ///< what follows "?", still encoded
  int minorVersion = 1;  ///< HTTP/1.<minorVersion>
  std::vector<Field> fields;
  std::uint64_t contentLength = 0;
  bool chunked = false;  ///< a Transfer-Encoding was sent: a body of unknown length follows

  /// The first field of that name (case-insensitive), or nullptr.
  const std::string* field(std::string_view name) const;
  /// True when a body follows the head (a Content-Length above 0, or a Transfer-Encoding).
  bool hasBody() const { return contentLength > 0 || chunked; }
  /// Whether the connection stays open after the answer: HTTP/1.1 unless the client says
  /// "Connection: close". An HTTP/1.0 connection closes after its answer.
  bool keepAlive() const;
};

/// The most bytes a request head may take, request line and fields together.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

/// The offset just past the empty line that ends the first head in `received` (lines end
/// in CRLF or a bare LF; empty lines before the request line are skipped), or nullopt while
/// that line has not arrived.
std::optional<std::size_t> headEnd(std::string_view received);

struct ParsedHead {
  int status = 0;  ///< 0 when the head is good, else the status to answer (400, 505, ...)
  RequestHead head;
};

/// Reads a complete head (as delimited by headEnd). A malformed request line or field,
/// folded lines, or Content-Length values that disagree or are not a number are 400; a
/// version other than HTTP/1.0 or 1.1 is 505.
ParsedHead parseHead(std::string_view head);

/// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is. With
/// `plusIsSpace` (query values) "+" becomes a blank.
std::string percentDecode(std::string_view text, bool plusIsSpace);

/// The decoded value of the first `key=value` pair of a query string, or nullopt.
std::optional<std::string> queryValue(std::string_view query, std::string_view key);

/// Case-insensitive comparison of ASCII text (field names, codings, units).
bool sameLetters(std::string_view a, std::string_view b);

/// `text` without blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

}  // namespace promo
