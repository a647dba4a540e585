#pragma once
// Reading the remote texts: splitting, key=value fields, decimal integers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Splits at every occurrence of `separator` (not empty); empty parts count, so "a||b" has
/// three parts and "" has one.
std::vector<std::string> splitAll(std::string_view text, std::string_view separator);

/// The value of a key=value field: the text between its first and second "=" (or its end).
/// No value when the field holds no "=".
std::optional<std::string> fieldValue(std::string_view field);

/// An optional sign and decimal digits, with white space (space, \t, \n, \v, \f, \r) allowed
/// before and after, whose value fits in 32 signed bits. Anything else, "" included: no value.
std::optional<int> decimalInt(std::string_view text);

/// The number of characters of a UTF-8 text (bytes that do not continue a multi-byte sequence).
std::size_t characterCount(std::string_view utf8);

}  // namespace game

namespace game {

/// A remote text for a diagnostic line: control characters as \xNN, at most `limit` bytes
/// followed by "..." when longer.
std::string logSafe(std::string_view text, std::size_t limit = 60);

}  // namespace game
