#pragma once
// How long a browser may keep what it was sent, and whether what it kept is still current:
// Cache-Control by the file's name, HTTP dates, entity tags and the conditions built on them.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace promo {

/// True when the last segment of `path` carries its content's hash:
/// "<stem>.<16 lowercase hex digits>.<ext>", optionally followed by ".br" or ".gz".
bool hasHashedName(std::string_view path);

/// "public, max-age=31536000, immutable" for a hashed name (its content never changes under
/// that name), "no-cache" for every other file (the page, the worker, deployment.json, the
/// documents: a browser asks again each time, and an unchanged file costs a 304).
std::string_view cacheControlFor(std::string_view path);

/// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT").
std::string httpDate(std::time_t when);
/// Reads an IMF-fixdate; nullopt for anything else.
std::optional<std::time_t> parseHttpDate(std::string_view text);

/// True when the If-None-Match value `list` ("*", or tags separated by commas) names `etag`,
/// by weak comparison (a W/ prefix is ignored).
bool noneMatchHits(std::string_view list, std::string_view etag);

/// True when the If-Range value still names the file sent as `etag` and `lastModified`: a
/// strong tag equal to `etag`, or a date equal to `lastModified`. A weak tag never does.
bool ifRangeHolds(std::string_view value, std::string_view etag, std::optional<std::time_t> lastModified);

}  // namespace promo
