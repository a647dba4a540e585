#pragma once
// Numbers to text and back, the same on every platform: no locale, no C library formatting,
// exact arithmetic where the result depends on it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The shortest text that reads back as exactly `value`: the fewest significant digits
/// (among those, the nearest to the value), written in fixed or scientific notation,
/// whichever is shorter (fixed on a tie); a whole number in fixed notation is written
/// exactly. 0.4f -> "0.4", 5.0f -> "5", 1e-7f -> "1e-07", 123456792.0f -> "123456792",
/// 100000.0f -> "1e+05"; "inf", "-inf", "nan", "-0".
std::string shortestText(float value);

/// Reads a decimal number at the start of `text`: a '-' (only when `allowMinus`), digits, and
/// optionally a '.' and more digits, with at least one digit in all ("7", "-0.5", ".5",
/// "5."); what follows is not read ("1.2.3" reads "1.2"). Gives the nearest double (ties to
/// even) and sets *used (when not null) to the characters read; nullopt when there is no
/// number, or when a value that is not 0 rounds to 0 or past the largest double.
std::optional<double> readDecimal(std::string_view text, bool allowMinus, std::size_t* used = nullptr);

}  // namespace engine
