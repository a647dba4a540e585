#include "encoding.h"

#include <cctype>
#include <string>

#include "http_head.h"

namespace promo {

namespace {

/// The compressed forms a file may have stored beside it.
struct Form {
  Coding coding;
  std::string_view name;    ///< as in Accept-Encoding and Content-Encoding
  std::string_view suffix;  ///< of the stored file
};
constexpr Form kForms[] = {{Coding::Brotli, "br", ".br"}, {Coding::Gzip, "gzip", ".gz"}};

/// A qvalue in thousandths ("1", "0.5", "0.125"); nullopt when malformed.
std::optional<int> qValue(std::string_view text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  int value = (text[0] - '0') * 1000;
  if (text.size() == 1) return value;
  if (text[1] != '.' || text.size() > 5) return std::nullopt;
  int scale = 100;
  for (char c : text.substr(2)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  return value <= 1000 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::string_view codingName(Coding coding) {
  for (const Form& form : kForms)
    if (form.coding == coding) return form.name;
  return {};
}

std::string_view variantSuffix(Coding coding) {
  for (const Form& form : kForms)
    if (form.coding == coding) return form.suffix;
  return {};
}

Coding chooseCoding(std::optional<std::string_view> acceptEncoding, bool haveBrotli, bool haveGzip) {
  if (!acceptEncoding) return Coding::Identity;
  // q in thousandths of each coding as named; -1 while not named.
  int brotli = -1, gzip = -1, identity = -1, any = -1;
  std::string_view list = *acceptEncoding;
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view element = trimmed(list.substr(at, comma - at));
    at = comma + 1;
    const std::size_t semicolon = element.find(';');
    const std::string_view name = trimmed(element.substr(0, semicolon));
    std::optional<int> q = 1000;
    if (semicolon != std::string_view::npos) {
      const std::string_view parameter = trimmed(element.substr(semicolon + 1));
      if (parameter.size() < 2 || !sameLetters(parameter.substr(0, 2), "q=")) continue;
      q = qValue(trimmed(parameter.substr(2)));
      if (!q) continue;  // a malformed element counts as not named
    }
    if (sameLetters(name, "br")) {
      brotli = *q;
    } else if (sameLetters(name, "gzip") || sameLetters(name, "x-gzip")) {
      gzip = *q;
    } else if (sameLetters(name, "identity")) {
      identity = *q;
    } else if (name == "*") {
      any = *q;
    }
  }
  if (brotli < 0) brotli = any;
  if (gzip < 0) gzip = any;
  const int brotliQ = haveBrotli ? brotli : -1;
  const int gzipQ = haveGzip ? gzip : -1;
  // The file itself is preferred only when the client names it with a higher q.
  if (brotliQ > 0 && brotliQ >= gzipQ && brotliQ >= identity) return Coding::Brotli;
  if (gzipQ > 0 && gzipQ >= identity) return Coding::Gzip;
  return Coding::Identity;
}

}  // namespace promo
