#pragma once
// Maps request paths to files under the served root, names their content types and fills
// the {{BASE}} placeholder of text documents.
#include <filesystem>
#include <string>
#include <string_view>

namespace promo {

enum class Lookup {
  Found,      ///< `file` is a regular file inside the root
  NotFound,   ///< nothing servable there (missing, a folder, a device, ...)
  Forbidden,  ///< the path tries to leave the root ("..", a symlink pointing out)
  BadPath,    ///< not an absolute request path, or holds a NUL byte or a backslash
};

struct Resolved {
  Lookup result = Lookup::NotFound;
  std::filesystem::path file;  ///< canonical path; set only when result == Found
};

/// Resolves a decoded request path ("/config/start.txt") against `canonicalRoot`, which must
/// already be canonical. A ".." segment is refused outright rather than normalised away, so a
/// request never names a file by climbing; symlinks are followed, and the target must still
/// lie inside the root.
Resolved resolveUnderRoot(const std::filesystem::path& canonicalRoot, std::string_view requestPath);

/// MIME type by file extension (case-insensitive); "application/octet-stream" when unknown.
std::string contentTypeFor(const std::filesystem::path& file);

/// True for the text documents whose "{{BASE}}" placeholders are filled when served
/// (.txt, .xml, .json). Pictures and other files are served byte for byte.
bool isTemplate(const std::filesystem::path& file);

/// Replaces every "{{BASE}}" in `text` with `base`.
std::string fillTemplate(std::string_view text, std::string_view base);

}  // namespace promo
