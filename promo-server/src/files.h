#pragma once
// Maps request paths to files under the served root, names their content types and fills
// the {{BASE}} placeholder of text documents.
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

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
  std::filesystem::path folder;  ///< the canonical folder it was found under (the root or a mount's)
  std::string inner;             ///< the request path inside that folder, "/index.html"
};

/// Resolves a decoded request path ("/config/start.txt") against `canonicalRoot`, which must
/// already be canonical. A ".." segment is refused outright rather than normalised away, so a
/// request never names a file by climbing; symlinks are followed, and the target must still
/// lie inside the root.
Resolved resolveUnderRoot(const std::filesystem::path& canonicalRoot, std::string_view requestPath);

/// A folder served under a path prefix of its own beside the root (--mount PREFIX=DIR): the
/// browser build's page, its script and content, on the same origin as the documents.
struct Mount {
  std::string prefix;              ///< "/game": a slash, then segments without "." or ".."
  std::filesystem::path folder;    ///< canonical
};

/// Reads "PREFIX=DIR". Nullopt with *error set when the prefix is not an absolute path of
/// plain segments, or DIR is no folder.
std::optional<Mount> parseMount(std::string_view text, std::string* error);

/// Where a request goes: under the mount whose prefix it starts with (its rest resolved under
/// the mount's folder as under the root, "index.html" for a folder's own address ending in
/// "/"), else under the root. `redirect` is set to prefix + "/" for the bare prefix.
Resolved resolveRequest(const std::filesystem::path& canonicalRoot, const std::vector<Mount>& mounts,
                        std::string_view requestPath, std::string* redirect);

/// MIME type by file extension (case-insensitive); "application/octet-stream" when unknown.
std::string contentTypeFor(const std::filesystem::path& file);

/// True for the text documents whose "{{BASE}}" placeholders are filled when served
/// (.txt, .xml, .json). Pictures and other files are served byte for byte.
bool isTemplate(const std::filesystem::path& file);

/// Replaces every "{{BASE}}" in `text` with `base`.
std::string fillTemplate(std::string_view text, std::string_view base);

}  // namespace promo
