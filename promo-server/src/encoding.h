#pragma once
// Which stored form of a file to send by the request's Accept-Encoding: the brotli or gzip
// file the site was built with beside it ("x.wasm.br", "x.wasm.gz"), or the file itself.
#include <optional>
#include <string_view>

namespace promo {

enum class Coding { Identity, Gzip, Brotli };

/// "br", "gzip"; empty for Identity (no Content-Encoding is sent).
std::string_view codingName(Coding coding);
/// The suffix of the file holding that form: ".br", ".gz"; empty for Identity.
std::string_view variantSuffix(Coding coding);

/// The best coding the client accepts among the forms at hand. q-values are honoured
/// ("br;q=0" refuses brotli, "*" stands for every coding not named, "x-gzip" is gzip); of
/// equal q the smaller form wins (brotli, then gzip), and the file itself only when
/// "identity" is named with a higher q. Without the field, or when no compressed form fits,
/// it is Identity: the file itself is sent even when the field refuses it, as a static host
/// does.
Coding chooseCoding(std::optional<std::string_view> acceptEncoding, bool haveBrotli, bool haveGzip);

}  // namespace promo
