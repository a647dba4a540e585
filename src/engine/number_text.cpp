#include "engine/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

namespace engine {
namespace {

// An unsigned integer of up to Limbs × 32 bits: the exact steps of both conversions. The
// callers keep within the capacity (see their bounds); past it, high limbs would be lost.
template <int Limbs>
class BigInt {
 public:
  explicit BigInt(std::uint64_t value = 0) {
    while (value != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  bool isZero() const { return size_ == 0; }

  int bitLength() const {
    return size_ == 0 ? 0 : (size_ - 1) * 32 + (32 - std::countl_zero(limbs_[size_ - 1]));
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
  }

  void multiplyPow10(long long n) {
    for (; n >= 9; n -= 9) multiply(1000000000u);
    static constexpr std::uint32_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (n > 0) multiply(kPow10[n]);
  }

  void add(std::uint32_t value) {
    std::uint64_t carry = value;
    for (int i = 0; i < size_ && carry != 0; ++i) {
      const std::uint64_t t = std::uint64_t{limbs_[i]} + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
  }

  void add(const BigInt& other) {
    while (size_ < other.size_) limbs_[size_++] = 0;
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{limbs_[i]} + (i < other.size_ ? other.limbs_[i] : 0u) + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
  }

  /// *this -= other, which is not larger.
  void subtract(const BigInt& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - (i < other.size_ ? other.limbs_[i] : 0u) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(t);
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits <= 0) return;
    const int whole = bits / 32, rest = bits % 32;
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        const std::uint32_t v = limbs_[i];
        limbs_[i] = (v << rest) | carry;
        carry = v >> (32 - rest);
      }
      if (carry != 0) push(carry);
    }
    if (whole > 0) {
      const int grown = std::min(size_ + whole, Limbs);
      for (int i = grown - 1; i >= whole; --i) limbs_[i] = limbs_[i - whole];
      for (int i = 0; i < whole; ++i) limbs_[i] = 0;
      size_ = grown;
    }
  }

  friend int compare(const BigInt& a, const BigInt& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  void push(std::uint32_t limb) {
    if (size_ < Limbs) limbs_[size_++] = limb;
  }

  std::array<std::uint32_t, Limbs> limbs_{};
  int size_ = 0;
};

// ---- Shortest digits of a float ----------------------------------------------------------

/// value = 0.d1 d2 ... dn × 10^point
struct ShortestDigits {
  char digits[12] = {};
  int count = 0;
  int point = 0;
};

// Free-format digit generation (Steele & White, as Burger & Dybvig give it) with exact
// integers: the digits of the value until the rest of the rounding interval allows stopping,
// the last one rounded to the nearer end (ties to an even digit). The interval's ends belong
// to it when the mantissa is even, as reading rounds ties to even. 192 bits hold every step:
// the largest float is below 2^128, the smallest 2^-149.
ShortestDigits shortestDigits(float value) {
  using Big = BigInt<8>;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  const std::uint64_t mantissa = biased == 0 ? fraction : (fraction | 0x800000u);
  const int exponent = (biased == 0 ? 1 : biased) - 150;  // value = mantissa × 2^exponent
  const bool even = mantissa % 2 == 0;
  // At a power of two the float below is nearer than the one above.
  const bool lowerCloser = fraction == 0 && biased > 1;

  // value = r / s; the interval reaches mMinus / s below it and mPlus / s above it.
  Big r(mantissa), s(1), mPlus(1), mMinus(1);
  if (exponent >= 0) {
    r.shiftLeft(exponent + (lowerCloser ? 2 : 1));
    s = Big(lowerCloser ? 4 : 2);
    mPlus.shiftLeft(exponent + (lowerCloser ? 1 : 0));
    mMinus.shiftLeft(exponent);
  } else {
    r.shiftLeft(lowerCloser ? 2 : 1);
    s.shiftLeft((lowerCloser ? 2 : 1) - exponent);
    if (lowerCloser) mPlus = Big(2);
  }

  // The decimal exponent: estimated from the binary one, never too large, then raised until
  // the interval's upper end lies below 10^point.
  const int binary = exponent + static_cast<int>(std::bit_width(mantissa)) - 1;
  int point = static_cast<int>(std::ceil(binary * 0.30102999566398114 - 1e-9));
  if (point >= 0) {
    s.multiplyPow10(point);
  } else {
    r.multiplyPow10(-point);
    mPlus.multiplyPow10(-point);
    mMinus.multiplyPow10(-point);
  }
  const auto reachesUp = [&](const Big& rest) {
    Big high = rest;
    high.add(mPlus);
    const int c = compare(high, s);
    return even ? c >= 0 : c > 0;
  };
  while (reachesUp(r)) {
    s.multiply(10);
    ++point;
  }

  ShortestDigits out;
  out.point = point;
  while (out.count < 11) {
    r.multiply(10);
    mPlus.multiply(10);
    mMinus.multiply(10);
    int digit = 0;
    while (compare(r, s) >= 0) {
      r.subtract(s);
      ++digit;
    }
    const int low = compare(r, mMinus);
    const bool canStopLow = even ? low <= 0 : low < 0;
    const bool canStopHigh = reachesUp(r);
    if (!canStopLow && !canStopHigh) {
      out.digits[out.count++] = static_cast<char>('0' + digit);
      continue;
    }
    if (canStopLow && canStopHigh) {
      Big twice = r;
      twice.shiftLeft(1);
      const int c = compare(twice, s);
      if (c > 0 || (c == 0 && digit % 2 == 1)) ++digit;
    } else if (canStopHigh) {
      ++digit;
    }
    out.digits[out.count++] = static_cast<char>('0' + digit);
    break;
  }
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  return out;
}

// ---- Reading ------------------------------------------------------------------------------

using BigDecimal = BigInt<130>;  // 4160 bits; readDecimal's bounds need at most 3800

/// floor(num × 2^scale / den), below 2^55, and whether the rest is more than, just or less
/// than half of den (1, 0, -1).
std::pair<std::uint64_t, int> scaledQuotient(BigDecimal num, BigDecimal den, int scale) {
  if (scale > 0) {
    num.shiftLeft(scale);
  } else {
    den.shiftLeft(-scale);
  }
  std::uint64_t quotient = 0;
  for (int bit = 54; bit >= 0; --bit) {
    BigDecimal shifted = den;
    shifted.shiftLeft(bit);
    if (compare(num, shifted) >= 0) {
      num.subtract(shifted);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  num.shiftLeft(1);
  return {quotient, compare(num, den)};
}

/// The double nearest to num / den (ties to even), both not zero; nullopt when that is 0 or
/// past the largest double.
std::optional<double> nearestQuotient(const BigDecimal& num, const BigDecimal& den) {
  // value = (num × 2^scale / den) × 2^-scale, scaled to 53 bits of quotient; a value below
  // the normal range keeps the bits down to 2^-1074, the last a subnormal has.
  int scale = 52 - num.bitLength() + den.bitLength();
  auto [quotient, rest] = scaledQuotient(num, den, scale);
  if (std::bit_width(quotient) < 53) std::tie(quotient, rest) = scaledQuotient(num, den, ++scale);
  if (52 - scale < -1022) {
    scale = 1074;
    std::tie(quotient, rest) = scaledQuotient(num, den, scale);
  }
  if (rest > 0 || (rest == 0 && (quotient & 1) != 0)) ++quotient;
  if (quotient == (std::uint64_t{1} << 53)) {
    quotient >>= 1;
    --scale;
  }
  if (quotient == 0 || 52 - scale > 1023) return std::nullopt;
  return std::ldexp(static_cast<double>(quotient), -scale);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string shortestText(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string out = std::signbit(value) ? "-" : "";
  if (value == 0) return out + "0";

  const ShortestDigits d = shortestDigits(std::fabs(value));
  const int n = d.count, point = d.point, sciExponent = point - 1;
  const int sciLength = n + (n > 1 ? 1 : 0) + 2 + (std::abs(sciExponent) >= 100 ? 3 : 2);
  const int fixedLength = point >= n ? point : point > 0 ? n + 1 : 2 - point + n;
  if (sciLength < fixedLength) {
    out += d.digits[0];
    if (n > 1) {
      out += '.';
      out.append(d.digits + 1, static_cast<std::size_t>(n - 1));
    }
    out += sciExponent < 0 ? "e-" : "e+";
    const std::string magnitude = std::to_string(std::abs(sciExponent));
    if (magnitude.size() < 2) out += '0';
    return out + magnitude;
  }
  if (point >= n) {
    // A whole number, written exactly (not as its shortest digits and zeros). Fixed notation
    // wins only below 10^14, which a 64-bit integer holds.
    return out + std::to_string(static_cast<std::uint64_t>(std::fabs(value)));
  }
  if (point > 0) {
    out.append(d.digits, static_cast<std::size_t>(point));
    out += '.';
    return out.append(d.digits + point, static_cast<std::size_t>(n - point));
  }
  out += "0.";
  out.append(static_cast<std::size_t>(-point), '0');
  return out.append(d.digits, static_cast<std::size_t>(n));
}

std::optional<double> readDecimal(std::string_view text, bool allowMinus, std::size_t* used) {
  std::size_t at = 0;
  const bool negative = allowMinus && at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t wholeStart = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  const std::size_t wholeDigits = at - wholeStart;
  std::size_t fractionStart = at, fractionDigits = 0;
  if (at < text.size() && text[at] == '.') {
    std::size_t end = at + 1;
    while (end < text.size() && isDigit(text[end])) ++end;
    fractionDigits = end - at - 1;
    if (wholeDigits + fractionDigits > 0) {
      fractionStart = at + 1;
      at = end;
    }
  }
  if (wholeDigits + fractionDigits == 0) return std::nullopt;
  if (used) *used = at;

  std::string digits(text.substr(wholeStart, wholeDigits));
  digits.append(text.substr(fractionStart, fractionDigits));
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return negative ? -0.0 : 0.0;
  const std::size_t last = digits.find_last_not_of('0');
  // value = significant × 10^exponent, its first digit at 10^leading.
  std::string_view significant = std::string_view(digits).substr(first, last - first + 1);
  long long exponent = static_cast<long long>(digits.size() - 1 - last) - static_cast<long long>(fractionDigits);
  const long long leading = exponent + static_cast<long long>(significant.size()) - 1;
  if (leading > 308 || leading < -324) return std::nullopt;  // past the largest double, or rounds to 0

  double magnitude = 0;
  if (significant.size() <= 15 && exponent >= -22 && exponent <= 22) {
    // Both operands exact (below 2^53, and powers of ten up to 10^22): one rounding, the right one.
    double whole = 0;
    for (char c : significant) whole = whole * 10 + (c - '0');
    double scale = 1;
    for (long long i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= 10;
    magnitude = exponent < 0 ? whole / scale : whole * scale;
  } else {
    // 800 significant digits decide the rounding of any double; the rest counts only as
    // "more than nothing", which one nonzero digit after them says.
    std::string capped;
    if (significant.size() > 800) {
      capped.assign(significant.substr(0, 800));
      capped += '1';
      exponent += static_cast<long long>(significant.size()) - 801;
      significant = capped;
    }
    BigDecimal num, den(1);
    for (std::size_t i = 0; i < significant.size(); i += 9) {
      const std::size_t count = std::min<std::size_t>(9, significant.size() - i);
      std::uint32_t chunk = 0;
      for (std::size_t j = 0; j < count; ++j) chunk = chunk * 10 + static_cast<std::uint32_t>(significant[i + j] - '0');
      num.multiplyPow10(static_cast<long long>(count));
      num.add(chunk);
    }
    if (exponent > 0) num.multiplyPow10(exponent);
    if (exponent < 0) den.multiplyPow10(-exponent);
    const std::optional<double> q = nearestQuotient(num, den);
    if (!q) return std::nullopt;
    magnitude = *q;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace engine
