#pragma once
// The answer for a file the request found: the stored form the client accepts best
// (brotli, gzip or the file itself), its caching fields, a 304 when the client's copy is
// current, and the ranges it asked for.
#include <string_view>

#include "files.h"
#include "http_head.h"
#include "response.h"

namespace promo {

/// `found` must be Found. Text documents (isTemplate) get "{{BASE}}" filled with `base` and
/// are always sent in their own form: a stored compressed form of one would hold the
/// placeholder. A compressed form ("FILE.br", "FILE.gz" beside FILE, found under the same
/// rules as FILE) is used only when it is not older than FILE. Every file that has one is
/// sent with "Vary: Accept-Encoding"; its entity tag names the form sent.
Response fileAnswer(const Resolved& found, const RequestHead& request, std::string_view base);

}  // namespace promo
