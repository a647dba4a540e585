#pragma once
// UTF-8 checks for text that comes from outside (downloads, files) and goes where only valid
// UTF-8 may go: the log, the dump.
#include <string>
#include <string_view>

namespace engine {

/// Whether `text` is well-formed UTF-8 (no stray continuation bytes, no cut or over-long
/// sequences, no surrogates, nothing above U+10FFFF).
bool validUtf8(std::string_view text);

/// `text` with every byte that is not part of a well-formed UTF-8 sequence written as the four
/// characters \xNN (upper-case hex); valid text comes back unchanged.
std::string utf8Escaped(std::string_view text);

}  // namespace engine
