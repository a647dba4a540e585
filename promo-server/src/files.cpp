/*
 * Turns a decoded request path into a canonical file under the served root or a mount's folder,
 * and supplies the content type and placeholder filling for the answer. resolveRequest picks the
 * folder and passes the path, or what remains after the prefix, to resolveUnderRoot, which checks
 * first the text and then the disk. parseMount runs before that and gives the mounts the plain
 * prefixes and canonical folders these comparisons rely on. No function keeps changing state
 * between calls.
 */
#include "files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <utility>

namespace promo {
namespace fs = std::filesystem;

namespace {

// Compares whole path components, so for root /srv/public the path /srv/public2/a is outside,
// though it starts with the same letters. Both paths must be canonical: a symlink or ".." would
// count here as a plain name.
bool isInside(const fs::path& root, const fs::path& candidate) {
  return std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end()).first == root.end();
}

std::string lowerExtension(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

Resolved resolveUnderRoot(const fs::path& canonicalRoot, std::string_view requestPath) {
  // A NUL must go before the disk is asked: system calls end a name there, so the file opened
  // would not be the one checked.
  if (requestPath.empty() || requestPath.front() != '/' ||
      requestPath.find('\0') != std::string_view::npos || requestPath.find('\\') != std::string_view::npos) {
    return {Lookup::BadPath, {}};
  }

  fs::path relative;
  std::size_t at = 0;
  // For "/a/b" the pieces are "", "a" and "b"; then `at` becomes 5, past the size of 4, and the
  // loop ends.
  while (at <= requestPath.size()) {
    std::size_t next = requestPath.find('/', at);
    if (next == std::string_view::npos) next = requestPath.size();
    std::string_view segment = requestPath.substr(at, next - at);
    at = next + 1;
    // "//a/./b" therefore names the same file as "/a/b", and a trailing slash changes nothing.
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return {Lookup::Forbidden, {}};
    // A segment holds no slash, so it is never absolute; appending an absolute path would replace
    // what was gathered so far.
    relative /= fs::path(std::string(segment));
  }
  if (relative.empty()) return {Lookup::NotFound, {}};

  std::error_code ec;
  // Follows symlinks and fails when the file is missing. The inside test has to come after it, as
  // only the resolved path shows where a link leads.
  fs::path file = fs::canonical(canonicalRoot / relative, ec);
  if (ec) return {Lookup::NotFound, {}};
  if (!isInside(canonicalRoot, file)) return {Lookup::Forbidden, {}};
  if (!fs::is_regular_file(file, ec)) return {Lookup::NotFound, {}};
  return {Lookup::Found, std::move(file), canonicalRoot, std::string(requestPath)};
}

std::optional<Mount> parseMount(std::string_view text, std::string* error) {
  const std::size_t equals = text.find('=');
  const std::string_view prefix = text.substr(0, equals);
  // A trailing slash is refused because resolveRequest expects the slash right after the prefix;
  // "/" alone fails on size.
  bool plain = prefix.size() > 1 && prefix.front() == '/' && prefix.back() != '/';
  for (std::size_t at = 1; plain && at <= prefix.size();) {
    std::size_t next = std::min(prefix.find('/', at), prefix.size());
    const std::string_view segment = prefix.substr(at, next - at);
    plain = !segment.empty() && segment != "." && segment != ".." &&
            segment.find_first_of(std::string_view("\\\0?#%", 5)) == std::string_view::npos;
    at = next + 1;
  }
  if (equals == std::string_view::npos || !plain) {
    if (error) *error = "--mount takes /PREFIX=FOLDER (a path of plain names, not \"" + std::string(text) + "\")";
    return std::nullopt;
  }
  std::error_code ec;
  // Only the first "=" separates, so the folder's own name may contain one.
  fs::path folder = fs::canonical(fs::path(std::string(text.substr(equals + 1))), ec);
  if (ec || !fs::is_directory(folder, ec)) {
    if (error) *error = "no folder to mount at " + std::string(text.substr(equals + 1));
    return std::nullopt;
  }
  return Mount{std::string(prefix), std::move(folder)};
}

// The first matching mount in the given order decides, even when its folder lacks the file: there
// is no fallback to the root or to a later, longer prefix.
Resolved resolveRequest(const fs::path& canonicalRoot, const std::vector<Mount>& mounts, std::string_view requestPath,
                        std::string* redirect) {
  for (const Mount& m : mounts) {
    if (requestPath == m.prefix) {
      // The result is still NotFound, so a caller has to look at `redirect` to tell this case from
      // a missing file.
      if (redirect) *redirect = m.prefix + "/";
      return {Lookup::NotFound, {}};
    }
    // The slash test keeps "/gamer" out of a mount at "/game"; the size test before it keeps the
    // index in range.
    if (requestPath.size() > m.prefix.size() && requestPath.starts_with(m.prefix) && requestPath[m.prefix.size()] == '/') {
      // The rest keeps its leading slash, which resolveUnderRoot demands: "/game/" leaves "/",
      // which becomes "/index.html".
      std::string rest(requestPath.substr(m.prefix.size()));
      if (rest.back() == '/') rest += "index.html";
      return resolveUnderRoot(m.folder, rest);
    }
  }
  return resolveUnderRoot(canonicalRoot, requestPath);
}

std::string contentTypeFor(const fs::path& file) {
  // .js and .wasm serve the browser build: a browser compiles WebAssembly as it arrives only
  // when it comes as application/wasm.
  static const std::array<std::pair<const char*, const char*>, 13> types{{
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml; charset=utf-8"},
      {".json", "application/json"},
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".webp", "image/webp"},
      {".js", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".webmanifest", "application/manifest+json"},
  }};
  const std::string ext = lowerExtension(file);
  for (const auto& [extension, type] : types) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

bool isTemplate(const fs::path& file) {
  const std::string ext = lowerExtension(file);
  return ext == ".txt" || ext == ".xml" || ext == ".json";
}

// Copies the text between placeholders and puts `base` in their place. Inserted text is not
// searched again, so a base that itself holds the placeholder cannot cause a loop.
std::string fillTemplate(std::string_view text, std::string_view base) {
  static constexpr std::string_view placeholder = "{{BASE}}";
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (true) {
    std::size_t hit = text.find(placeholder, at);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(at, hit - at));
    out.append(base);
    at = hit + placeholder.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace promo
